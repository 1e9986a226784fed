#include "DemoData.h"

#include "LevelSequences/LevelSequenceGraph.h"
#include "LevelSequences/LevelSequenceGraphParser.h"
#include "core/PlatformConfig.h"
#include "online-client/storage/ConfigStore.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "utils/XmlDocument.h"

#include "testkit/ComplianceConfigWriter.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/EncipheredFileWriter.h"
#include "testkit/ModelWriter.h"
#include "testkit/PngWriter.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/TextsWriter.h"
#include "testkit/SoundPackWriter.h"
#include "testkit/StateSetWriter.h"
#include "testkit/TeamProfileLayoutWriter.h"
#include "testkit/WavBuilder.h"
#include "testkit/WickWriter.h"
#include "testkit/ControlsSceneWriter.h"

#include "DemoAssets.h"
#include "DemoLevel.h"
#include "DemoOptions.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace demodata {

namespace {
constexpr const char* kGameFont = "russo_one.ttf";
}  // namespace

const std::vector<Folder>& Folders() {
  static const std::vector<Folder> folders = {
      {"models_nonquantized", nullptr},
      {"models", &WriteModels},
      {"anims", &WriteAnimations},
      {"collisions", &WriteCollisions},
      {"ps", &WriteEffects},
      {"textures", &WriteTextures},
      {"textures_sbs_neon_pvr", nullptr},
      {"textures_raw", nullptr},
      {"text", &WriteTexts},
      {"texter_fonts", &WriteFonts},
      {"shaders", &WriteShaders},
      {"levels", &WriteLevels},
      {"levelsSequences", &WriteLevelSequences},
      {"gui", &WriteGui},
      {"xml", &WriteXml},
      {"lists", &WriteLists},
      {"gameprofiles", &WriteGameProfiles},
      {"misc", nullptr},
      {"states", &WriteStateSets},
  };
  return folders;
}

bool WriteAll(const Context& context) {
  for (const Folder& f : Folders()) {
    const std::filesystem::path folder = context.out / f.name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      std::fprintf(stderr, "demodata: cannot make '%s': %s\n", folder.c_str(), ec.message().c_str());
      return false;
    }
    if (f.write && !f.write(context, folder)) return false;
  }
  return WriteSounds(context, context.out) && WriteLocaleFormats(context, context.out) &&
         WriteComplianceConfig(context.out);
}

bool WriteComplianceConfig(const std::filesystem::path& folder) {
  return WriteFile(folder / "compliancy.json", testkit::ComplianceConfigWriter::Standard().Text());
}

// The engine's shader techniques, as the project keeps them.
bool WriteShaders(const Context& context, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::copy(context.source / "shaders", folder,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ec);
  if (ec) {
    std::fprintf(stderr, "demodata: cannot copy the shaders: %s\n", ec.message().c_str());
    return false;
  }
  return true;
}

bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "demodata: cannot write '%s'\n", file.c_str());
    return false;
  }
  return true;
}

namespace {

// A sprite bank over one texture: a 4 x 4 module and a movie "m" showing it.
std::string SolidBank(const char* name, const char* source) {
  testkit::WickNode module("Module", "a");
  module.properties.Numbers("Size", {4, 4});
  testkit::WickMovie movie("m");
  movie.layers.push_back(testkit::WickLayer::Showing("a"));
  testkit::WickNode bank("SpriteBank", name);
  bank.properties.Text("Source", source);
  bank.children = {module.Bytes(), movie.Bytes()};
  return bank.Bytes();
}

// A sprite bank over a texture atlas: for each cell a module (its rectangle in texture pixels; a
// panel stretches as a nine-patch with the given inset) and a movie of the same name showing it.
struct Cell {
  const char* name;
  int x, y, w, h;
  int ninePatch = 0;
};
std::string AtlasBank(const char* name, const char* source, const std::vector<Cell>& cells) {
  testkit::WickNode bank("SpriteBank", name);
  bank.properties.Text("Source", source);
  for (const Cell& cell : cells) {
    testkit::WickNode module("Module", cell.name);
    module.properties.Numbers("Size", {static_cast<double>(cell.w), static_cast<double>(cell.h)})
        .Numbers("BakePosition", {static_cast<double>(cell.x), static_cast<double>(cell.y)});
    if (cell.ninePatch > 0) {
      const double inset = cell.ninePatch;
      module.properties.Enum("NinePatchMode", 1, "Classic").Numbers("NinePatchDef", {inset, inset, inset, inset});
    }
    bank.children.push_back(module.Bytes());
  }
  for (const Cell& cell : cells) {
    testkit::WickMovie movie(cell.name);
    movie.layers.push_back(testkit::WickLayer::Showing(cell.name));
    bank.children.push_back(movie.Bytes());
  }
  return bank.Bytes();
}

// The loading screen's circling ring ("mov_main_circle": the ring turning once over its second, the
// frame the loading screen sets from the progress) and its bar ("bar" the track, "bar_fill" the part
// done), cut from the loading screen's atlas.
std::string LoadingBank() {
  testkit::WickNode bank("SpriteBank", "ui_loading");
  bank.properties.Text("Source", kLoadingTexture);
  const auto module = [](const char* name, int x, int y, int w, int h, int inset) {
    testkit::WickNode node("Module", name);
    node.properties.Numbers("Size", {static_cast<double>(w), static_cast<double>(h)})
        .Numbers("BakePosition", {static_cast<double>(x), static_cast<double>(y)});
    if (inset > 0)
      node.properties.Enum("NinePatchMode", 1, "Classic")
          .Numbers("NinePatchDef", {1.0 * inset, 1.0 * inset, 1.0 * inset, 1.0 * inset});
    return node.Bytes();
  };
  bank.children = {module("ring", 0, 0, 32, 32, 0), module("bar", 0, 32, 32, 32, 8),
                   module("bar_fill", 32, 32, 32, 32, 8)};
  testkit::WickMovie circle("mov_main_circle");
  testkit::WickLayer ring = testkit::WickLayer::Showing("ring");
  for (int step = 0; step <= 4; ++step) {
    testkit::WickKeyGroup key;
    key.time = static_cast<std::uint32_t>(step * 250);
    key.angle = static_cast<float>(step * 1.5707963267948966);
    ring.keys.push_back(key);
  }
  circle.layers.push_back(ring);
  testkit::WickMovie bar("bar"), fill("bar_fill");
  bar.layers.push_back(testkit::WickLayer::Showing("bar"));
  fill.layers.push_back(testkit::WickLayer::Showing("bar_fill"));
  bank.children.push_back(circle.Bytes());
  bank.children.push_back(bar.Bytes());
  bank.children.push_back(fill.Bytes());
  return bank.Bytes();
}

// The achievements' emblems ("ui_achievements"): for each family the emblem of each open level
// ("ach_<family>_<n>stars": the flag, the ring, the star) and the plain icon of a finished family
// (the panel), cut from the HUD's atlas.
const char* const kAchievementFamilies[] = {"MARATHONER",    "HIGH_ROLLER",     "UNSTOPPABLE", "TRAILBLAZER",
                                            "DREAM_TEAM",    "SECOND_SQUAD",    "THIRD_SQUAD", "BUDDIES_COLLECTOR",
                                            "PERFECTIONIST", "TREASURE_HUNTER", "SUPERSTAR"};
std::string AchievementIcon(const char* family) {
  std::string icon = std::string("ach_") + family;
  for (char& c : icon) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return icon;
}
std::string AchievementBank() {
  std::vector<std::string> names;
  std::vector<Cell> cells;
  for (const char* family : kAchievementFamilies) {
    const std::string icon = AchievementIcon(family);
    for (int stars = 0; stars < 3; ++stars) names.push_back(icon + "_" + std::to_string(stars) + "stars");
    names.push_back(icon);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    static const int kX[] = {32, 0, 64, 32};
    static const int kY[] = {0, 0, 0, 32};
    cells.push_back({names[i].c_str(), kX[i % 4], kY[i % 4], 32, 32});
  }
  return AtlasBank("ui_achievements", kHudTexture, cells);
}

// The HUD's sprites, all cut from its atlas: the counters' icons (a ring, a flag for the distance,
// a star for the banked rings), their panel, the pause button's faces; and the booster slots' icons
// the HUD asks for by name (an empty slot, and the four boosters a slot can hold).
std::vector<std::string> HudBanks() {
  return {AtlasBank("hud", kHudTexture,
                    {{"ring", 0, 0, 32, 32},
                     {"flag", 32, 0, 32, 32},
                     {"star", 64, 0, 32, 32},
                     {"pause", 96, 0, 32, 32},
                     {"pause_pressed", 0, 32, 32, 32},
                     {"panel", 32, 32, 32, 32, 8}}),
          AtlasBank("ui_main_color_02", kHudTexture,
                    {{"mov_hud_icon_empty_booster", 64, 32, 32, 32},
                     {"mov_hud_icon_booster_0", 0, 0, 32, 32},
                     {"mov_hud_icon_booster_1", 96, 32, 32, 32},
                     {"mov_hud_icon_booster_2", 64, 0, 32, 32},
                     {"mov_hud_icon_booster_3", 32, 0, 32, 32},
                     // The level select's avatars: the star for every character.
                     {"mov_icon_mm_Vexil", 64, 0, 32, 32},
                     {"mov_icon_mm_Brusk", 64, 0, 32, 32},
                     {"mov_icon_mm_Gorran", 64, 0, 32, 32},
                     {"mov_icon_mm_Lissik", 64, 0, 32, 32},
                     {"mov_icon_mm_Pennit", 64, 0, 32, 32},
                     {"mov_icon_mm_Grumbar", 64, 0, 32, 32},
                     {"mov_icon_mm_Umbrax", 64, 0, 32, 32},
                     {"mov_icon_mm_Cressa", 64, 0, 32, 32},
                     {"mov_icon_mm_Torvek", 64, 0, 32, 32},
                     // The gift pop-up's and the team screen's ring, the ghost buddy card and the gift
                     // pop-up's star for every character.
                     {"mov_img_ring", 0, 0, 32, 32},
                     {"mov_img_ring_bonus", 64, 0, 32, 32},
                     {"mov_buddy_3_ghoust", 64, 32, 32, 32},
                     {"mov_icon_profile_Vexil", 64, 0, 32, 32},
                     {"mov_icon_profile_Brusk", 64, 0, 32, 32},
                     {"mov_icon_profile_Gorran", 64, 0, 32, 32},
                     {"mov_icon_profile_Lissik", 64, 0, 32, 32},
                     {"mov_icon_profile_Pennit", 64, 0, 32, 32},
                     {"mov_icon_profile_Grumbar", 64, 0, 32, 32},
                     {"mov_icon_profile_Umbrax", 64, 0, 32, 32},
                     {"mov_icon_profile_Cressa", 64, 0, 32, 32},
                     {"mov_icon_profile_Torvek", 64, 0, 32, 32},
                     // The character types' icons (the mission pop-up's hint and the goals' runners).
                     {"mov_icon_type_speed", 32, 0, 32, 32},
                     {"mov_icon_type_fly", 64, 0, 32, 32},
                     {"mov_icon_type_power", 0, 0, 32, 32}}),
          AchievementBank(),
          // The boosters' button icons the consumables table names.
          AtlasBank("ui_boosters", kHudTexture,
                    {{"magnet", 0, 0, 32, 32},
                     {"spring", 96, 32, 32, 32},
                     {"invincible", 64, 0, 32, 32},
                     {"timefreeze", 32, 0, 32, 32}}),
          // The gacha rewards' kinds that have no picture of their own: the ring for soft currency,
          // a gem, an energy bolt (the time-limited energy's too) and a bonus egg's fragment.
          AtlasBank("ui_rewards", kHudTexture,
                    {{"soft_currency", 0, 0, 32, 32},
                     {"hard_currency", 0, 64, 32, 32},
                     {"energy", 32, 64, 32, 32},
                     {"energy_tle", 32, 64, 32, 32},
                     {"bonus_egg_fragment", 64, 64, 32, 32}}),
          // The logo of the loading screen (the star of the same atlas) and the loading line's pieces.
          AtlasBank("ui_game_logo", kLoadingTexture,
                    {{"mov_game_logo_en", 32, 0, 32, 32}, {"mov_game_logo_ar", 32, 0, 32, 32}}),
          LoadingBank()};
}

// A label of a text style with the text it shows.
testkit::WickNode TextLine(const char* name, const char* text, const char* style, double height) {
  testkit::WickNode label("Label", name);
  // The text's line, not only its letters, fits the label's height.
  label.properties.Numbers("MinSize", {0, height})
      .Numbers("StretchFactor", {0})
      .Path("TextStyle", style)
      .Text("TestString", text)
      .Enum("VerticalTextPolicy", 2, "Fit");
  return label;
}

// A button's label: it fits the button's height, and a text wider than the button shrinks to fit.
testkit::WickNode ButtonLabel(const char* text, double height) {
  testkit::WickNode label = TextLine("txt_label", text, "widgets/hud_small_style", height);
  label.properties.Enum("TextPolicy", 3, "Scale");
  return label;
}

testkit::WickNode Spring(const char* type, const char* name) {
  testkit::WickNode node(type, name);
  node.properties.Numbers("StretchFactor", {1});
  return node;
}

// A button on the HUD's panel with its label ("txt_label").
testkit::WickNode PanelButton(const char* name, const char* text, double width) {
  testkit::WickNode button("Button", name);
  button.properties.Numbers("MinSize", {width, 8})
      .Numbers("StretchFactor", {0})
      .Path("DefaultBackground", "Sprites/hud/panel")
      .Path("PressedBackground", "Sprites/hud/pause_pressed");
  button.children = {ButtonLabel(text, 6).Bytes()};
  return button;
}

// A menu button: its default and pressed faces (the HUD's panel, its pressed face) with the label
// "txt_label", and any further children (an avatar, a badge, a counter) beside them.
testkit::WickNode MenuButton(const char* name, const char* text, double width, std::vector<std::string> extra = {}) {
  const auto face = [text](const char* state, const char* sprite) {
    testkit::WickNode back("Label", "face");
    back.properties.Path("Background", sprite);
    testkit::WickNode visual("StackContainer", state);
    visual.children = {back.Bytes(), ButtonLabel(text, 6).Bytes()};
    return visual.Bytes();
  };
  testkit::WickNode button("ButtonContainer", name);
  button.properties.Numbers("MinSize", {width, 8}).Numbers("MaxSize", {width, 8}).Numbers("StretchFactor", {0});
  button.children = {face("default", "Sprites/hud/panel"), face("pressed", "Sprites/hud/pause_pressed")};
  for (std::string& child : extra) button.children.push_back(std::move(child));
  return button;
}

// A row of widgets centred by springs.
testkit::WickNode CentredRow(const char* name, std::vector<std::string> children, double height) {
  testkit::WickNode row("HorizontalContainer", name);
  row.properties.Numbers("MinSize", {0, height}).Numbers("StretchFactor", {0});
  row.children.push_back(Spring("HorizontalSpring", "left").Bytes());
  for (std::string& child : children) row.children.push_back(std::move(child));
  row.children.push_back(Spring("HorizontalSpring", "right").Bytes());
  return row;
}

// The loading line: the circling ring, the bar and the percentage.
testkit::WickNode LoadingLine() {
  testkit::WickNode circle("Movie", "mov_main_circle");
  circle.properties.Numbers("MinSize", {8, 8})
      .Numbers("StretchFactor", {0})
      .Path("Movie", "Sprites/ui_loading/mov_main_circle");
  testkit::WickNode bar("Progress", "pb_loadingProgress");
  // Narrow enough for the smallest screens: a layout wider than its layer widens the layer.
  bar.properties.Numbers("MinSize", {40, 4})
      .Numbers("StretchFactor", {0})
      .Path("NormalBackground", "Sprites/ui_loading/bar")
      .Path("FillBackground", "Sprites/ui_loading/bar_fill");
  testkit::WickNode gap("HorizontalSpring", "gap");
  gap.properties.Numbers("MinSize", {3}).Numbers("MaxSize", {3});
  return CentredRow("progress_row",
                    {circle.Bytes(), gap.Bytes(), bar.Bytes(), gap.Bytes(),
                     TextLine("lb_loading_progress", "", "widgets/hud_small_style", 6).Bytes()},
                    8);
}

// The loading screen's layout ("loading/hint"): the logo and the title, one loading hint, and the
// loading line.
testkit::WickNode HintLayout() {
  testkit::WickNode logo("Movie", "game_logo");
  logo.properties.Numbers("MinSize", {16, 16})
      .Numbers("StretchFactor", {0})
      .Path("Movie", "Sprites/ui_game_logo/mov_game_logo_en");
  testkit::WickNode hint("VerticalContainer", "hint");
  hint.children = {Spring("VerticalSpring", "top").Bytes(),
                   CentredRow("logo_row", {logo.Bytes()}, 16).Bytes(),
                   TextLine("title", "$STR_SPLASH_TITLE", "widgets/splash_style", 12).Bytes(),
                   TextLine("value_hint", "$STR_LOADING_HINT_001", "widgets/hud_small_style", 6).Bytes(),
                   LoadingLine().Bytes(),
                   Spring("VerticalSpring", "bottom").Bytes()};
  return hint;
}

// The splash layout the start-up shows ("loading/splash"): the game's title over its loading line
// ("mc2": a "Loading..." text over the loading line), both texts of the text table, centred by
// springs. The splash states hide the loading line; the start's loading screen shows the layout
// with it, its bar rising as the steps run.
testkit::WickNode SplashLayout() {
  testkit::WickNode line("VerticalContainer", "mc2");
  line.properties.Numbers("StretchFactor", {0});
  line.children = {TextLine("loading_text", "$STR_SPLASH_LOADING", "widgets/splash_style", 6).Bytes(),
                   LoadingLine().Bytes()};
  testkit::WickNode splash("VerticalContainer", "splash");
  splash.children = {Spring("VerticalSpring", "top").Bytes(),
                     TextLine("title", "$STR_SPLASH_TITLE", "widgets/splash_style", 14).Bytes(), line.Bytes(),
                     Spring("VerticalSpring", "bottom").Bytes()};
  return splash;
}

// The language pop-up's template ("options/language"): a button for each of the 16 languages, in
// two rows, each named by its language's code.
testkit::WickNode LanguageTemplate() {
  static const std::pair<const char*, const char*> kLanguages[] = {
      {"en", "English"},   {"es", "Espanol"},  {"fr", "Francais"}, {"de", "Deutsch"},
      {"pt", "Portugues"}, {"it", "Italiano"}, {"ru", "Russkiy"},  {"vi", "Tieng Viet"},
      {"ar", "Arabic"},    {"th", "Thai"},     {"pl", "Polski"},   {"tr", "Turkce"},
      {"la", "Latino"},    {"ko", "Korean"},   {"zh", "Chinese"},  {"zh_hant", "Chinese (T)"}};
  std::vector<std::string> first, second;
  for (std::size_t i = 0; i < std::size(kLanguages); ++i)
    (i < 8 ? first : second).push_back(PanelButton(kLanguages[i].first, kLanguages[i].second, 20).Bytes());
  testkit::WickNode language("VerticalContainer", "language");
  language.children = {CentredRow("row_1", first, 9).Bytes(), CentredRow("row_2", second, 9).Bytes()};
  return language;
}

// The privacy notice ("popups/coppa"): on the HUD's panel, its title, its text, the four links
// (apart, so that they read as four) and the accept button.
testkit::WickNode PrivacyLayout() {
  testkit::WickNode links = CentredRow(
      "links",
      {MenuButton("btn_privacy_policy", "$STR_PRIVACY_POLICY", 30).Bytes(),
       MenuButton("btn_terms_of_use", "$STR_TERMS_OF_USE", 30).Bytes(),
       MenuButton("btn_license", "$STR_LICENSE", 30).Bytes(), MenuButton("btn_cookies", "$STR_COOKIES", 30).Bytes()},
      9);
  links.properties.Numbers("Spacing", {2});
  testkit::WickNode column("VerticalContainer", "column");
  column.children = {Spring("VerticalSpring", "top").Bytes(),
                     TextLine("caption", "$STR_PRIVACY_TITLE", "widgets/splash_style", 9).Bytes(),
                     TextLine("message", "$STR_PRIVACY_BODY", "widgets/hud_small_style", 5).Bytes(),
                     links.Bytes(),
                     CentredRow("answer", {MenuButton("btn_accept", "$STR_PRIVACY_ACCEPT", 30).Bytes()}, 9).Bytes(),
                     Spring("VerticalSpring", "bottom").Bytes()};
  testkit::WickNode face("Label", "panel_face");
  face.properties.Path("Background", "Sprites/hud/panel");
  testkit::WickNode panel("StackContainer", "panel");
  panel.properties.Numbers("MinSize", {136, 44}).Numbers("MaxSize", {136, 44}).Numbers("StretchFactor", {0});
  panel.children = {face.Bytes(), column.Bytes()};
  testkit::WickNode coppa("VerticalContainer", "coppa");
  coppa.children = {Spring("VerticalSpring", "top").Bytes(), CentredRow("middle", {panel.Bytes()}, 44).Bytes(),
                    Spring("VerticalSpring", "bottom").Bytes()};
  return coppa;
}

// The invitation to rate the game ("popups/rate_game"): rate, later and never.
testkit::WickNode RateLayout() {
  testkit::WickNode rate("VerticalContainer", "rate_game");
  rate.children = {Spring("VerticalSpring", "top").Bytes(),
                   TextLine("caption", "$STR_RATE_TITLE", "widgets/splash_style", 10).Bytes(),
                   TextLine("message", "$STR_RATE_BODY", "widgets/hud_small_style", 6).Bytes(),
                   CentredRow("answers",
                              {MenuButton("btn_accept", "$STR_RATE_SURE", 30).Bytes(),
                               MenuButton("btn_later", "$STR_RATE_LATER", 30).Bytes(),
                               MenuButton("btn_close", "$STR_RATE_NEVER", 30).Bytes()},
                              9)
                       .Bytes(),
                   Spring("VerticalSpring", "bottom").Bytes()};
  return rate;
}

// ---- The menus' layouts

// The top bar of the menus ("top_bar", a direct child of the screen's scene): its "content" row with
// the back button, the connect panel's button, the credits (a star and the balance) and the
// settings button, over the rest.
testkit::WickNode MenuTopBar() {
  testkit::WickNode icon("Movie", "credit_icon");
  icon.properties.Numbers("MinSize", {6, 6}).Numbers("StretchFactor", {0}).Path("Movie", "Sprites/hud/star");
  testkit::WickNode iconBox("TransformContainer2", "credit_icon_container");
  iconBox.properties.Numbers("MinSize", {6, 6}).Numbers("StretchFactor", {0});
  iconBox.children = {icon.Bytes()};
  testkit::WickNode face("HorizontalContainer", "Default");
  face.children = {iconBox.Bytes(), TextLine("txt_lbl", "0", "widgets/hud_small_style", 6).Bytes()};
  testkit::WickNode credits("ButtonContainer", "btn_credits");
  credits.properties.Numbers("MinSize", {24, 8}).Numbers("MaxSize", {24, 8}).Numbers("StretchFactor", {0});
  credits.children = {face.Bytes()};
  testkit::WickNode content("HorizontalContainer", "content");
  content.properties.Numbers("MinSize", {0, 9}).Numbers("StretchFactor", {0});
  content.children = {MenuButton("btn_back", "$STR_MENU_BACK", 14).Bytes(),
                      TextLine("val_caption", "", "widgets/hud_small_style", 6).Bytes(),
                      Spring("HorizontalSpring", "middle").Bytes(),
                      MenuButton("btn_connect", "$STR_MENU_COMMUNITY", 22).Bytes(),
                      credits.Bytes(),
                      MenuButton("btn_settings", "$STR_MENU_SETTINGS", 18).Bytes()};
  testkit::WickNode bar("VerticalContainer", "top_bar");
  bar.children = {content.Bytes(), Spring("VerticalSpring", "rest").Bytes()};
  return bar;
}

// "options": the language pop-up's template and the options screen's scenes.
std::string OptionsFile() {
  std::vector<std::string> nodes = {LanguageTemplate().Bytes()};
  for (std::string& scene : OptionsScenes(MenuTopBar().Bytes())) nodes.push_back(std::move(scene));
  return testkit::WickFile(nodes, "options");
}

// The lobby ("lobby/default"): the top bar and "main", which the lobby hides at once (it opens the
// level select over itself): the story, event and gacha buttons and the profile button with its
// badge.
std::string LobbyFile() {
  testkit::WickNode badge("MarginContainer", "notification");
  badge.properties.Numbers("MinSize", {3, 3}).Numbers("StretchFactor", {0});
  testkit::WickNode profile = MenuButton("btn_profile", "$STR_MENU_PROFILE", 24, {badge.Bytes()});
  testkit::WickNode main("VerticalContainer", "main");
  main.children = {Spring("VerticalSpring", "top").Bytes(),
                   CentredRow("buttons",
                              {MenuButton("btn_sp", "$STR_MENU_STORY", 24).Bytes(),
                               MenuButton("btn_event", "$STR_MENU_EVENTS", 24).Bytes(),
                               MenuButton("btn_gacha", "$STR_MENU_GACHA", 24).Bytes(), profile.Bytes()},
                              9)
                       .Bytes(),
                   Spring("VerticalSpring", "bottom").Bytes()};
  testkit::WickNode lobby("StackContainer", "default");
  lobby.children = {main.Bytes(), MenuTopBar().Bytes()};
  return testkit::WickFile({lobby.Bytes()}, "lobby");
}

// The level select ("level_select/default") over the world map: the map's sensor under everything,
// the map's layer with the hidden star-lock counter template, the top bar, the location's title and
// lock between the arrows, and the bottom row: the profile button with the avatar, the star total
// and the other menus' buttons.
std::string LevelSelectFile() {
  testkit::WickNode sensor("Sensor", "menu_map_sensor");
  testkit::WickNode sequence("SequenceContainer", "star_lock_sequence_container");
  sequence.properties.Numbers("StretchFactor", {0});
  sequence.children = {TextLine("lbl_star_counter", "0", "widgets/hud_small_style", 6).Bytes()};
  testkit::WickNode counter("StackContainer", "star_lock_template");
  counter.properties.Numbers("MinSize", {10, 7}).Numbers("MaxSize", {10, 7}).Numbers("StretchFactor", {0});
  testkit::WickNode counterFace("Label", "face");
  counterFace.properties.Path("Background", "Sprites/hud/panel");
  counter.children = {counterFace.Bytes(), sequence.Bytes()};
  testkit::WickNode map("StackContainer", "menu_map");
  map.children = {counter.Bytes()};
  const auto arrow = [](const char* box, const char* name, const char* text) {
    testkit::WickNode holder("StackContainer", box);
    holder.properties.Numbers("StretchFactor", {0});
    holder.children = {MenuButton(name, text, 10).Bytes()};
    return holder.Bytes();
  };
  testkit::WickNode lock("VerticalContainer", "location_lock");
  lock.properties.Numbers("StretchFactor", {0});
  lock.children = {TextLine("lbl_text_1", "", "widgets/hud_small_style", 6).Bytes(),
                   TextLine("lbl_text_2", "", "widgets/hud_small_style", 6).Bytes()};
  testkit::WickNode middle("HorizontalContainer", "middle");
  middle.properties.Numbers("StretchFactor", {0});
  middle.children = {arrow("mc_btn_left", "btn_left", "<"), Spring("HorizontalSpring", "left").Bytes(), lock.Bytes(),
                     Spring("HorizontalSpring", "right").Bytes(), arrow("mc_btn_right", "btn_right", ">")};
  testkit::WickNode avatar("Movie", "profile_avatar");
  avatar.properties.Numbers("MinSize", {7, 7}).Numbers("StretchFactor", {0});
  testkit::WickNode avatarPressed("Movie", "profile_avatar_pressed");
  avatarPressed.properties.Numbers("MinSize", {0, 0}).Numbers("StretchFactor", {0});
  // A button container, as the level select binds it: the panel under the avatar in both faces, the
  // avatar in the default one and its pressed twin in the pressed one.
  const auto profileFace = [](const char* state, std::string movie) {
    testkit::WickNode back("Label", "face");
    back.properties.Path("Background", "Sprites/hud/panel");
    testkit::WickNode visual("StackContainer", state);
    visual.children = {back.Bytes(), std::move(movie)};
    return visual.Bytes();
  };
  testkit::WickNode profile("ButtonContainer", "btn_profile");
  profile.properties.Numbers("MinSize", {9, 9}).Numbers("StretchFactor", {0});
  profile.children = {profileFace("default", avatar.Bytes()), profileFace("pressed", avatarPressed.Bytes())};
  const auto counterBox = [](const char* box, const char* label) {
    testkit::WickNode holder("StackContainer", box);
    holder.properties.Numbers("StretchFactor", {0});
    holder.children = {TextLine(label, "", "widgets/hud_small_style", 5).Bytes()};
    return holder.Bytes();
  };
  testkit::WickNode achievements = MenuButton("btn_achievements", "$STR_MENU_ACHIEVEMENTS", 26,
                                              {counterBox("mc_counter_default", "txt_counter_default"),
                                               counterBox("mc_counter_pressed", "txt_counter_pressed")});
  testkit::WickNode bottom("HorizontalContainer", "bottom");
  bottom.properties.Numbers("MinSize", {0, 9}).Numbers("StretchFactor", {0});
  bottom.children = {profile.Bytes(),
                     TextLine("player_stars_count", "000", "widgets/hud_small_style", 6).Bytes(),
                     Spring("HorizontalSpring", "gap").Bytes(),
                     achievements.Bytes(),
                     MenuButton("btn_lottery", "$STR_MENU_GACHA", 18).Bytes(),
                     TextLine("mc_lbl_gacha", "", "widgets/hud_small_style", 5).Bytes(),
                     MenuButton("btn_vantorel", "$STR_MENU_CONNECT", 18).Bytes()};
  testkit::WickNode main("VerticalContainer", "main");
  main.children = {Spring("VerticalSpring", "top").Bytes(),
                   CentredRow("title", {TextLine("location_title", "", "widgets/splash_style", 7).Bytes()}, 7).Bytes(),
                   middle.Bytes(), Spring("VerticalSpring", "lower").Bytes(), bottom.Bytes()};
  testkit::WickNode top("VerticalContainer", "main_frame");
  testkit::WickNode barSpace("VerticalSpring", "bar_space");
  barSpace.properties.Numbers("MinSize", {0, 9}).Numbers("MaxSize", {0, 9}).Numbers("StretchFactor", {0});
  top.children = {barSpace.Bytes(), main.Bytes()};
  testkit::WickNode select("StackContainer", "default");
  select.children = {sensor.Bytes(), map.Bytes(), top.Bytes(), MenuTopBar().Bytes()};
  return testkit::WickFile({select.Bytes()}, "level_select");
}

// The menus' texts: the top bar, the lobby, the level select, the tutorial offer and the mission's
// pop-up.
void AddMenuTexts(testkit::TextsWriter& texts) {
  texts.Add("STR_MENU_BACK", "Back")
      .Add("STR_MENU_SETTINGS", "Options")
      .Add("STR_MENU_PROFILE", "Team")
      .Add("STR_MENU_STORY", "Story")
      .Add("STR_MENU_EVENTS", "Events")
      .Add("STR_MENU_GACHA", "Lottery")
      .Add("STR_MENU_CONNECT", "Connect")
      .Add("STR_MENU_COMMUNITY", "Community")
      .Add("STR_MENU_ACHIEVEMENTS", "Awards")
      .Add("STR_mvl", "Meadow Valley")
      .Add("STR_dnw", "Dune Wastes")
      .Add("STR_MENU_LOCATION_LOCK_BEGIN", "%d stars open")
      .Add("STR_MENU_LOCATION_LOCK_END", "location %d")
      .Add("STR_TUTORIAL_START_TITLE", "Tutorial")
      .Add("STR_TUTORIAL_START_BODY", "Learn the basic controls?")
      .Add("STR_TUTORIAL_START", "Play")
      .Add("STR_MENU_SKIP", "Skip")
      .Add("STR_TUTORIAL_BASICFLOW_BODY_COMPLEATE", "You know the basics. On to the map!")
      .Add("STR_FORMAT_MISSION_NUMBER", "Mission %d")
      .Add("STR_MISSION_NAME_0", "First steps")
      .Add("STR_CHAR_NAME_VEXIL", "Vexil")
      .Add("STR_CHAR_NAME_BRUSK", "Brusk")
      .Add("STR_CHAR_REVEAL_MESSAGE", "%s joins the team!")
      .Add("STR_DIALOG_MISSION_START_2_0", "The hills are next. Keep up!")
      .Add("STR_DIALOG_MISSION_START_2_1", "Keep up? Watch me.")
      .Add("STR_MISSION_NAME_1", "Meadow run")
      .Add("STR_MISSION_NAME_2", "Meadow dash")
      .Add("STR_MISSION_NAME_3", "Meadow sprint")
      .Add("STR_MISSION_NAME_4", "Meadow finale")
      .Add("STR_MISSION_NAME_5", "Dune boss")
      .Add("STR_MISSION_DESC_0", "Learn to run, jump and slide.")
      .Add("STR_MISSION_DESC_1", "Run the course and reach its end.")
      .Add("STR_MISSION_DESC_2", "Run as far as you can.")
      .Add("STR_MISSION_DESC_3", "Reach the finish line.")
      .Add("STR_MISSION_DESC_4", "Collect the meadow's rings.")
      .Add("STR_MISSION_DESC_5", "Defeat the dunes' boss.")
      .Add("STR_MVL_NAME", "Meadow Valley")
      .Add("STR_DNW_NAME", "Dune Wastes")
      .Add("STR_LEVEL_FINITE", "Course")
      .Add("STR_LEVEL_LOOPED", "Laps")
      .Add("STR_LEVEL_INFINITE", "Endless")
      .Add("STR_LEVEL_BOSS", "Boss")
      .Add("STR_GOAL_FOR", "in")
      .Add("STR_GOAL_SECONDS", "s")
      .Add("STR_GOAL_USING", "with")
      .Add("STR_MISSION_HINT", "Best run by %s")
      .Add("STR_MISSION_HINT_SPEED", "speed runners")
      .Add("STR_MISSION_HINT_FLY", "fliers")
      .Add("STR_MISSION_HINT_POWER", "power runners")
      .Add("STR_PLAY", "Play")
      .Add("STR_MENU_CLOSE", "Close");
}

// The team screen ("team_profile/default") in the pop-ups' look, with the menus' top bar; its cards
// and slots on the HUD's panel, its marks from the HUD's icons.
std::string TeamProfileFile() {
  testkit::TeamProfileLayoutStyle style;
  style.textStyle = "widgets/hud_small_style";
  style.panelSprite = "Sprites/hud/panel";
  style.buttonSprite = "Sprites/button/m";
  style.buttonPressedSprite = "Sprites/button_pressed/m";
  style.cardSprite = "Sprites/hud/panel";
  style.backdropSprite = "Sprites/team_backdrop/m";
  // The ability's description in body text (about 29 pixels high at 1280 x 720).
  style.textAreaFontHeight = 4;
  style.lockedSprite = "Sprites/hud/pause";
  style.addSprite = "Sprites/ui_main_color_02/mov_hud_icon_empty_booster";
  style.selectedSprite = "Sprites/hud/star";
  style.activeSprite = "Sprites/hud/flag";
  style.passiveSprite = "Sprites/hud/ring";
  // The screen is about 160 x 90 layout units.
  style.unit = 0.14;
  // The content below the top bar (9 units high) with a unit to spare.
  style.topGap = 10 / style.unit;
  // The centred card (1.3 times the items' height) clear of the ability text under the carousel.
  style.carouselMarginPercent = 12;
  // Where the bottom row (30 units) would have it: the bottom 30 x 0.14 of the screen's 90.
  style.playStripPercent = 100 * 30 * 0.14 / 90;
  return testkit::TeamProfileFile(style, {MenuTopBar().Bytes()});
}

// The team screen's texts: its titles and buttons, the booster and level lines, the unlock and
// duration formats, the characters' names and abilities, the boosters' names and descriptions.
void AddTeamTexts(testkit::TextsWriter& texts) {
  texts.Add("STR_TEAM_SCREEN_TITLE", "Team")
      .Add("STR_TEAM_BOOSTERS", "Boosters")
      .Add("STR_TEAM_BUDDIES", "Buddies")
      .Add("STR_TEAM_BOOSTERS_OPEN", "Boosters")
      .Add("STR_TEAM_BUDDIES_OPEN", "Buddies")
      .Add("STR_TEAM_EQUIP", "Equip")
      .Add("STR_TEAM_EQUIPPED", "Equipped")
      .Add("STR_MISSION_INFO", "Mission")
      .Add("STR_BOOSTERS_LEVEL", "Level ")
      .Add("STR_BOOSTERS_COMMA", ", ")
      .Add("STR_BOOSTERS_SEC", " s")
      .Add("STR_BUDDY_WILL_BE_UNLOCKED", "Unlocked in chapter %d")
      .Add("STR_CHARACTER_WILL_BE_UNLOCKED", "Unlocked in chapter %d")
      .Add("STR_FORMAT_TIME_COUNTER", "%s s")
      .Add("STR_BOOSTER_MAGNET", "Magnet")
      .Add("STR_BOOSTER_MAGNET_DESC", "Pulls the rings near you.")
      .Add("STR_BOOSTER_SPRING", "Spring")
      .Add("STR_BOOSTER_SPRING_DESC", "Throws you higher on every jump.")
      .Add("STR_BOOSTER_INVINCIBLE", "Invincible")
      .Add("STR_BOOSTER_INVINCIBLE_DESC", "Shrugs off every hit for a while.")
      .Add("STR_BOOSTER_TIMEFREEZE", "Time freeze")
      .Add("STR_BOOSTER_TIMEFREEZE_DESC", "Slows the world around you.")
      .Add("STR_BUDDY_PIBBLE", "Pibble")
      .Add("STR_BUDDY_PIBBLE_ABILITY", "Widens the magnet's reach.");
  static const char* const kNames[] = {"Vexil",   "Brusk",  "Gorran", "Lissik", "Pennit",
                                       "Grumbar", "Umbrax", "Cressa", "Torvek"};
  for (const char* name : kNames) {
    texts.Add(std::string("STR_CHAR_") + name, name)
        .Add(std::string("STR_CHAR_") + name + "_ABILITY", std::string(name) + " runs with the team's booster.");
  }
}

// The pop-ups' look: the HUD's panel behind them, the button faces, and the splash's white text.
testkit::PopUpLayoutStyle PopUpStyle() {
  testkit::PopUpLayoutStyle style;
  style.textStyle = "widgets/splash_style";
  style.panelSprite = "Sprites/hud/panel";
  style.buttonSprite = "Sprites/button/m";
  style.buttonPressedSprite = "Sprites/button_pressed/m";
  // The screen is about 160 x 90 layout units: the panel and its widgets are sized to fit it.
  style.panelWidth = 140;
  style.panelHeight = 80;
  style.unit = 0.2;
  // Messages in the HUD's text height; buttons apart, so that a row reads as separate buttons.
  style.textAreaFontHeight = 5;
  style.buttonSpacing = 4;
  return style;
}

// The goal rows' look: their goal icons, marks and hint icon from the HUD's sprites, in the
// pop-ups' look.
testkit::MissionInfoLayout GoalsLayout() {
  testkit::MissionInfoLayout layout;
  layout.style = PopUpStyle();
  // The panel holds the level line, the description, three goal rows and the hint.
  layout.style.panelWidth = 124;
  layout.style.panelHeight = 82;
  layout.style.unit = 0.15;
  layout.descriptionStyle = "widgets/hud_small_style";
  layout.descriptionFontHeight = 4;
  layout.goalIcons = {"Sprites/hud/flag", "Sprites/hud/ring",  "Sprites/hud/star", "Sprites/hud/flag",
                      "Sprites/hud/star", "Sprites/hud/pause", "Sprites/hud/star", "Sprites/hud/star"};
  layout.markSprite = "Sprites/hud/flag";
  layout.starSprite = "Sprites/hud/star";
  layout.completedSprite = "Sprites/hud/star";
  layout.hintSprite = "Sprites/hud/star";
  return layout;
}

// "mission_info": the mission's pop-up with the goal rows' look.
std::string MissionInfoFile() { return testkit::MissionInfoFile(GoalsLayout()); }

// "result_screen": the result screen in the pop-ups' look with the HUD's small text; the rows'
// highlight on the HUD's panel, the stars held and not held, the goal rows as the mission pop-up
// has them.
std::string ResultScreenFile() {
  testkit::ResultScreenLayout layout;
  layout.style = PopUpStyle();
  layout.style.textStyle = "widgets/hud_small_style";
  layout.style.unit = 0.12;
  layout.goals = GoalsLayout();
  layout.goals.style.textStyle = "widgets/hud_small_style";
  layout.goals.style.unit = 0.1;
  layout.selectedSprite = "Sprites/hud/panel";
  layout.ringSprite = "Sprites/ui_main_color_02/mov_img_ring";
  layout.starSprite = "Sprites/hud/star";
  layout.lockedStarSprite = "Sprites/hud/pause";
  // The figures fill their rows: held to the HUD's text height, three fit side by side.
  layout.rowMaxHeight = 7;
  // Over the team screen's backdrop: a won run leaves the win's fade to black behind the screen.
  layout.backdropSprite = "Sprites/team_backdrop/m";
  return testkit::ResultScreenFile(layout);
}

// "gacha": the gacha screen ("lobby": its tiers, free draw and bonus area on the pop-ups' panel, with
// the menus' top bar) and the reward pop-up ("reward"), whose items show their kind's sprite, all in
// the pop-ups' look with the HUD's small text.
std::string GachaFile() {
  testkit::PopUpLayoutStyle style = PopUpStyle();
  style.textStyle = "widgets/hud_small_style";
  style.unit = 0.12;
  // Below the top bar, with the menu world in view around it.
  style.panelWidth = 120;
  style.panelHeight = 60;
  const std::vector<std::string> kinds = {"Sprites/ui_rewards/soft_currency",
                                          "Sprites/ui_rewards/hard_currency",
                                          "",
                                          "",
                                          "",
                                          "Sprites/ui_rewards/energy",
                                          "Sprites/ui_rewards/energy_tle",
                                          "Sprites/ui_rewards/bonus_egg_fragment"};
  // The reward pop-up between the top bar and the bottom edge, with room for three rows of rewards.
  testkit::PopUpLayoutStyle rewardStyle = style;
  rewardStyle.panelWidth = 140;
  rewardStyle.panelHeight = 72;
  rewardStyle.unit = 0.1;
  return testkit::WickFile(
      {testkit::GachaRewardNode(rewardStyle, kinds), testkit::GachaLobbyNode(style, MenuTopBar().Bytes())}, "gacha");
}

// The achievements ("achievements/default"): the cards in the pop-ups' look, a little smaller,
// scrolling below the menus' top bar (9 units high) over the team screen's backdrop.
std::string AchievementsFile() {
  testkit::PopUpLayoutStyle style = PopUpStyle();
  style.unit = 0.15;
  return testkit::AchievementsFile(style, MenuTopBar().Bytes(), 10, "Sprites/team_backdrop/m");
}

// The gacha's texts: the tiers' titles and the reward items' count.
void AddGachaTexts(testkit::TextsWriter& texts) {
  texts.Add("STR_GACHA_TIER_good", "Good draw")
      .Add("STR_GACHA_TIER_great", "Great draw")
      .Add("STR_GACHA_TIER_super", "Super draw")
      .Add("STR_MENU_FORMAT_FREE_ITEMS_COUNT", "x%d");
}

// ---- The tutorial's layouts

// The boosters and the characters the tutorial explains, as its chapters name them.
constexpr const char* kTutorialBoosters[] = {"Magnet", "Spring", "Invincible", "TimeFreeze"};
constexpr const char* kTutorialCharacters[] = {"Vexil",   "Brusk",  "Gorran", "Lissik", "Pennit",
                                               "Grumbar", "Umbrax", "Cressa", "Torvek"};
// The team screen's tap hints, each with its text key.
constexpr const char* kTutorialTapHints[] = {"play",       "char_info_1", "char_level_up", "boosters_1", "boosters_2",
                                             "boosters_4", "buddies_1",   "buddies_2",     "buddies_3"};

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The tutorial's pop-ups in the pop-ups' look with the HUD's small text.
testkit::PopUpLayoutStyle TutorialStyle() {
  testkit::PopUpLayoutStyle style = PopUpStyle();
  style.textStyle = "widgets/hud_small_style";
  style.unit = 0.12;
  return style;
}

// "tutorial_popup": the in-run hints, the explanation pop-ups and the bodies of the time mode's
// explanation and of the design database's two hints.
std::string TutorialPopUpLayouts() {
  return testkit::TutorialPopUpFile(TutorialStyle(), {{"hint_time_mode", "$STR_HINT_GOALS_BODY"},
                                                      {"hint_jump", "$STR_TUTORIAL_HINT_JUMP_BODY"},
                                                      {"hint_spikes", "$STR_TUTORIAL_HINT_SPIKES_BODY"}});
}

// "tutorial_booster" and "tutorial_character": the explanations' bodies ("body_<name>").
std::string TutorialBoosterBodies() {
  std::vector<testkit::TutorialText> bodies;
  for (const char* name : kTutorialBoosters)
    bodies.push_back({std::string("body_") + name, "$STR_TUTORIAL_BOOSTER_" + UpperCase(name) + "_BODY"});
  return testkit::TutorialBodiesFile(TutorialStyle(), "tutorial_booster", bodies);
}

std::string TutorialCharacterBodies() {
  std::vector<testkit::TutorialText> bodies;
  for (const char* name : kTutorialCharacters)
    bodies.push_back({std::string("body_") + name, std::string("$STR_CHAR_") + name + "_ABILITY"});
  return testkit::TutorialBodiesFile(TutorialStyle(), "tutorial_character", bodies);
}

// "tutorial": the team screen's tap hints ("menu_team_profile_<step>").
std::string TutorialTapHints() {
  std::vector<testkit::TutorialText> hints;
  for (const char* step : kTutorialTapHints)
    hints.push_back({std::string("menu_team_profile_") + step, "$STR_TUTORIAL_TEAM_" + UpperCase(step)});
  // Below the team screen's top bar (9 units), on a strip between its two side columns' titles.
  testkit::PopUpLayoutStyle style = TutorialStyle();
  style.panelWidth = 100;
  return testkit::TutorialTapHintsFile(style, hints, 10);
}

// The tutorial's texts: the explanations' titles and bodies, the tap hints and the win pop-up.
void AddTutorialTexts(testkit::TextsWriter& texts) {
  texts.Add("STR_HINT_GOALS_NAME", "Goals")
      .Add("STR_HINT_GOALS_BODY", "Beat the clock: reach the finish before the time runs out.")
      .Add("STR_TUTORIAL_HINT_JUMP_TITLE", "Jump")
      .Add("STR_TUTORIAL_HINT_JUMP_BODY", "Tap to jump over the enemies.")
      .Add("STR_TUTORIAL_HINT_SPIKES_TITLE", "Spikes")
      .Add("STR_TUTORIAL_HINT_SPIKES_BODY", "Jump over the spikes: they hurt.")
      .Add("STR_TUTORIAL_BOOSTER_MAGNET_TITLE", "Magnet")
      .Add("STR_TUTORIAL_BOOSTER_MAGNET_BODY", "The magnet pulls the rings near you.")
      .Add("STR_TUTORIAL_BOOSTER_SPRING_TITLE", "Spring")
      .Add("STR_TUTORIAL_BOOSTER_SPRING_BODY", "The spring makes your jumps higher.")
      .Add("STR_TUTORIAL_BOOSTER_INVINCIBLE_TITLE", "Invincible")
      .Add("STR_TUTORIAL_BOOSTER_INVINCIBLE_BODY", "Nothing hurts you for a while.")
      .Add("STR_TUTORIAL_BOOSTER_TIMEFREEZE_TITLE", "Time freeze")
      .Add("STR_TUTORIAL_BOOSTER_TIMEFREEZE_BODY", "The clock stops for a while.")
      .Add("STR_TUTORIAL_TEAM_PLAY", "Tap Play to start the mission.")
      .Add("STR_TUTORIAL_TEAM_CHAR_INFO_1", "Tap here to see your runner.")
      .Add("STR_TUTORIAL_TEAM_CHAR_LEVEL_UP", "Tap here to level your runner up.")
      .Add("STR_TUTORIAL_TEAM_BOOSTERS_1", "Open the boosters.")
      .Add("STR_TUTORIAL_TEAM_BOOSTERS_2", "Tap the first booster.")
      .Add("STR_TUTORIAL_TEAM_BOOSTERS_4", "Buy the booster.")
      .Add("STR_TUTORIAL_TEAM_BUDDIES_1", "Open the buddies.")
      .Add("STR_TUTORIAL_TEAM_BUDDIES_2", "Tap the first buddy.")
      .Add("STR_TUTORIAL_TEAM_BUDDIES_3", "Take the buddy along.")
      .Add("STR_TUTORIAL_WIN_GAME_TITLE", "Well run!")
      .Add("STR_TUTORIAL_WIN_GAME_BODY", "New missions wait on the map.");
  for (const char* name : kTutorialCharacters) texts.Add("STR_CHARACTER_INFO_NAME_" + UpperCase(name), name);
}

// "popups": the shared pop-up layouts with the privacy notice and the rate invitation, the run's
// countdown (its figures in the HUD counter's style), the revive offer, the character reveal and the
// tutorial's win pop-up.
std::string PopUpsWithOwnLayouts() {
  std::vector<std::string> nodes = testkit::PopUpNodes(PopUpStyle());
  nodes.push_back(PrivacyLayout().Bytes());
  nodes.push_back(RateLayout().Bytes());
  for (std::string& node : testkit::RunPopUpNodes(PopUpStyle(), "widgets/hud_counter_style"))
    nodes.push_back(std::move(node));
  nodes.push_back(testkit::CharacterRevealNode(PopUpStyle(), "Vexil"));
  nodes.push_back(testkit::WinGameNode(TutorialStyle(), "$STR_TUTORIAL_WIN_GAME_TITLE", "$STR_TUTORIAL_WIN_GAME_BODY"));
  return testkit::WickFile(nodes, "popups");
}

// The pause menu: the pop-ups' look with the HUD's small text, so that its four buttons share one
// row.
testkit::PopUpLayoutStyle PauseStyle() {
  testkit::PopUpLayoutStyle style = PopUpStyle();
  style.textStyle = "widgets/hud_small_style";
  style.unit = 0.12;
  return style;
}

// "cinematic/controls": the bars on the HUD's panel sprite.
std::string CinematicFile() {
  const double unused[4] = {0, 0, 0, 1};
  return testkit::CinematicFile("Sprites/hud/panel", unused);
}

// The pause menu's and the revive offer's texts.
void AddRunTexts(testkit::TextsWriter& texts) {
  texts.Add("STR_RESUME", "Resume")
      .Add("STR_OPTIONS", "Options")
      .Add("STR_RETRY", "Retry")
      .Add("STR_NEXT", "Next")
      .Add("STR_MENU_RESULTS_SUCCESS", "Mission complete")
      .Add("STR_MENU_RESULTS_FAILURE", "Mission failed")
      .Add("STR_RESULTS_BONUS", "Bonus")
      .Add("STR_FORMAT_STRING_GENERIC", "%s")
      .Add("STR_FORMAT_COUNTER_GENERIC", "%d")
      .Add("STR_QUIT", "Quit")
      .Add("STR_TUTORIAL_PAUSE_BODY", "Tap to jump, swipe to dash.")
      .Add("STR_RESTART_GAME_TITLE", "Restart")
      .Add("STR_RESTART_GAME_BODY", "Start the run again?")
      .Add("STR_QUIT_RACE_TITLE", "Quit")
      .Add("STR_QUIT_RACE_BODY", "Leave the run for the menu?")
      .Add("STR_TUTORIAL_QUIT_BODY", "Leave the tutorial for the menu?")
      .Add("STR_POPUP_RESPAWN_TITLE", "Revive")
      .Add("STR_POPUP_RESPAWN_BODY", "Run on from where you fell?")
      .Add("STR_POPUP_NO_TIME_TITLE", "Time up")
      .Add("STR_POPUP_NO_TIME_BODY", "Get %d more seconds?")
      .Add("STR_POPUP_RESPAWN_NO_TIME_BODY", "Run on with %d more seconds?")
      .Add("STR_REVIVE_NO_RINGS", "You need %s more rings.")
      .Add("STR_REVIVE_NO_RINGS_TIME", "You need %s more rings.")
      .Add("STR_REVIVE_POP_UP_YOU_SHOULD_FINISH_LEVEL", "Finish the course for your star!")
      .Add("STR_REVIVE_POP_UP_ONLY_LEFT_TO_NEXT", "Only %s to the next star!")
      .Add("STR_REVIVE_POP_UP_GOAL_COLLECT", "%s rings")
      .Add("STR_REVIVE_POP_UP_GOAL_PERFECTRUN", "%s perfect runs")
      .Add("STR_REVIVE_POP_UP_GOAL_DISTANCE", "%s m")
      .Add("STR_REVIVE_POP_UP_GOAL_FINISHLINE", "%s finish lines")
      .Add("STR_REVIVE_POP_UP_GOAL_DEFEAT", "%s enemies")
      .Add("STR_REVIVE_POP_UP_GOAL_BONUSLEVELTRIGGERED", "%s bonus levels")
      .Add("STR_REVIVE_POP_UP_HIT_BOSS_COUNT", "Only %d hits on the boss to the next star!");
}

}  // namespace

// The game's font, "russo_one.ttf": a copy of the system's DejaVu Sans under the name the game asks
// for (the GUI's default text style and the message box use it).
bool WriteFonts(const Context&, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder / kGameFont,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "demodata: cannot copy DejaVu Sans as '%s': %s\n", kGameFont, ec.message().c_str());
    return false;
  }
  return true;
}

bool WriteLists(const Context&, const std::filesystem::path& folder) {
  return WriteFile(folder / "opt_models.fl", std::string(4, '\0'));
}

// The 36 loading hints ("STR_LOADING_HINT_001" to "..._036").
const char* const kLoadingHints[] = {"Tap to jump over the beetles.",
                                     "Tap again in the air for a second jump.",
                                     "Rings protect you: a hit costs rings, not the run.",
                                     "Without rings a hit ends the run.",
                                     "Dash rings throw you forward at full speed.",
                                     "Jump panels launch you when you tap in time.",
                                     "Rails carry you along their length.",
                                     "Springs send you high above the track.",
                                     "Magnets pull nearby rings towards you.",
                                     "Collect every ring of a level for a star.",
                                     "Each mission has three stars to earn.",
                                     "Stars open new locations on the map.",
                                     "Buddies ride along and help with their abilities.",
                                     "Boosters take effect at the start of a run.",
                                     "The invincibility booster shrugs off every hit.",
                                     "Time freeze slows the whole course for a moment.",
                                     "Level up your characters in the team screen.",
                                     "Each character has a type: speed, fly or power.",
                                     "Power characters break through obstacles.",
                                     "Fly characters glide over gaps.",
                                     "Speed characters dash through the rings.",
                                     "A revive lets you go on after a fall.",
                                     "Checkpoint posts keep your progress.",
                                     "Enemies burst when you land on them.",
                                     "Bosses take several hits: watch their attacks.",
                                     "The bonus level hides extra rings.",
                                     "Daily rewards wait in the inbox.",
                                     "Gifts from friends arrive in the inbox.",
                                     "Achievements pay rewards once claimed.",
                                     "Energy refills over time.",
                                     "The gacha holds new characters and buddies.",
                                     "Perfect runs take no hit at all.",
                                     "Loops return you to the start of the course.",
                                     "Watch the sky: the level's fog hides what comes.",
                                     "Your progress is saved on this device.",
                                     "Take a break: the run waits while paused."};

// The texts of the gift, cloud-save conflict and game-update pop-ups and of the achievements screen
// (each family's title and the body of each level, its counter in the achievements' colour).
void AddPopUpTexts(testkit::TextsWriter& texts) {
  texts.Add("STR_STANDARD_GIFT_TITLE", "A gift for you")
      .Add("STR_GIFT_POP_UP_BODY", "Customer care sent you a gift.")
      .Add("STR_GIFT_POP_UP_RESET_TITLE", "Progress reset")
      .Add("STR_GIFT_POP_UP_RESET_BODY", "Your rings were set anew.")
      .Add("STR_GIFT_POP_UP_RESET_PROGRESS_BODY", "Your progress was reset, as customer care asked.")
      .Add("STR_CLOUD_SAVE_CONFLICT_TITLE", "Which save do you keep?")
      .Add("STR_MENU_LOCAL_SAVE", "This device, %s")
      .Add("STR_UPDATE_TITLE", "A new version")
      .Add("STR_UPDATE_MSG_OPTIONAL", "A new version of the game is out.")
      .Add("STR_UPDATE_MSG_REQUIRED", "Update the game to go on playing.")
      .Add("STR_UPDATE", "Update")
      .Add("STR_CAPITAL_NOT_NOW", "Not now")
      .Add("STR_MENU_NVS_OPTIONS", "Options")
      .Add("STR_MENU_NVS_NEED_CONNECTION", "Connect to the internet to update.")
      .Add("STR_MENU_NVS_NEED_CONNECTION_WIFI", "Connect to Wi-Fi to update.")
      .Add("STR_ACHIEVEMENTS_TITLE", "Achievements")
      .Add("STR_ACHIEVEMENTS_COMPLETED", "Completed!")
      .Add("STR_ACHIEVEMENTS_COLOR", "%d")
      .Add("STR_FORMAT_X_OUT_OF_Y_STRING", "%s/%s")
      .Add("STR_ACHIEVEMENT_CLAIM", "Claim");
  for (const char* family : kAchievementFamilies) {
    std::string title(family);
    for (char& c : title) c = c == '_' ? ' ' : c;
    texts.Add("STR_ACHIEVEMENT_" + std::string(family) + "_TITLE", title);
    for (int level = 0; level < 3; ++level)
      texts.Add("STR_ACHIEVEMENT_" + std::string(family) + "_BODY_" + std::to_string(level), "Reach %d.");
  }
}

// The English text table ("en.texts"): the splash's texts, the loading screen's percentage and
// hints, the not-enough-space message, the language, privacy and rate pop-ups, the other pop-ups'
// texts and the HUD's texts.
bool WriteTexts(const Context&, const std::filesystem::path& folder) {
  testkit::TextsWriter texts;
  for (std::size_t i = 0; i < std::size(kLoadingHints); ++i) {
    char key[32];
    std::snprintf(key, sizeof(key), "STR_LOADING_HINT_%.03u", static_cast<unsigned>(i + 1));
    texts.Add(key, kLoadingHints[i]);
  }
  texts.Add("STR_MENU_FORMAT_PERCENT", "%d%%")
      .Add("STR_SELECT_LANGUAGE_POP_UP_TITLE", "Choose your language")
      .Add("STR_CAPITAL_OK", "OK")
      .Add("STR_PRIVACY_TITLE", "Your privacy")
      .Add("STR_PRIVACY_BODY", "Please read and accept our terms to play.")
      .Add("STR_PRIVACY_POLICY", "Privacy")
      .Add("STR_TERMS_OF_USE", "Terms")
      .Add("STR_LICENSE", "Licence")
      .Add("STR_COOKIES", "Cookies")
      .Add("STR_PRIVACY_ACCEPT", "Accept")
      .Add("STR_RATE_TITLE", "Enjoying the game?")
      .Add("STR_RATE_BODY", "Tell us what you think.")
      .Add("STR_RATE_SURE", "Rate")
      .Add("STR_RATE_LATER", "Later")
      .Add("STR_RATE_NEVER", "Never")
      .Add("STR_SPLASH_TITLE", "Brevane")
      .Add("STR_SPLASH_LOADING", "Loading...")
      .Add("STR_POPUP_NOT_ENOUGH_SPACE_TITLE", "Not enough space")
      .Add("STR_POPUP_NOT_ENOUGH_SPACE_BODY_1", "Free some space on your device.")
      .Add("STR_MENU_RESULTS_RETRY", "Retry")
      .Add("STR_CAPITAL_OK", "OK")
      .Add("STR_UI_YES", "Yes")
      .Add("STR_UI_NO", "No")
      .Add("STR_UI_CANCEL", "Cancel")
      .Add("STR_EXIT_GAME_TITLE", "Leave the game")
      .Add("STR_EXIT_GAME_BODY", "Do you want to leave the game?")
      .Add("STR_MULTIPLAYER_ERROR_NO_CONNECTIVITY_TITLE", "No connection")
      .Add("STR_MULTIPLAYER_ERROR_NO_CONNECTIVITY", "Check your connection and try again.")
      .Add("STR_POPUP_NOT_ENOUGH_CURRENCY_TITLE", "Not enough")
      .Add("STR_POPUP_NOT_ENOUGH_CURRENCY_COUNT_BODY", "You need more %s.")
      .Add("STR_WAITING_FOR_TIME_SYNC", "Waiting for the server...")
      .Add("STR_CUSTOMER_CARE_REMOTE_SAVE", "Save from %s")
      .Add("STR_INGAME_DRIVER", "Driver %d")
      .Add("STR_FORMAT_X_OUT_OF_Y", "%d/%d")
      .Add("STR_FORMAT_COUNTER_METERS", "%s m")
      .Add("STR_FORMAT_LAP_X_OUT_OF_Y", "Lap %d/%d")
      .Add("STR_INGAME_NEXT_LAP", "Next lap")
      .Add("STR_INGAME_FINAL_LAP", "Final lap")
      .Add("STR_GOAL_COLLECT", "Collect")
      .Add("STR_GOAL_PERFECT_RUN", "Perfect run")
      .Add("STR_GOAL_BOSS_NO_DAMAGE", "No damage")
      .Add("STR_GOAL_DISTANCE", "Run")
      .Add("STR_GOAL_FINISH_LEVEL", "Finish")
      .Add("STR_GOAL_KILL", "Defeat")
      .Add("STR_GOAL_TRIGGER_BONUS_LEVEL", "Bonus level")
      .Add("STR_GOAL_COLLECT_ALL", "All rings")
      .Add("STR_GOAL_KILL_BOSS", "Boss");
  AddMenuTexts(texts);
  AddPopUpTexts(texts);
  AddTeamTexts(texts);
  AddGachaTexts(texts);
  AddRunTexts(texts);
  AddTutorialTexts(texts);
  // French: the same table with the options' texts in French.
  testkit::TextsWriter french = texts;
  AddOptionsTexts(texts, false);
  AddOptionsTexts(french, true);
  const std::string table = texts.Bytes();
  return WriteFile(folder / "en.texts", table) && WriteFile(folder / "fr.texts", french.Bytes());
}

// "ingame/fade_screen": the black the won run fades from, and the sensor over the whole screen
// whose tap skips the win to the result screen.
std::string FadeScreenScene() {
  testkit::WickNode root("StackContainer", "fade_screen");
  testkit::WickNode fade("Gradient", "fade_screen");
  fade.properties.Enum("GradientMode", 0, "Flat").Colour("FlatColor", 0, 0, 0, 1);
  root.children = {fade.Bytes(), testkit::WickNode("Sensor", "action_sensor").Bytes()};
  return root.Bytes();
}

// The in-run HUD's scene "ingame_controls/controls": the action sensor over the whole screen (a click
// or the space bar makes the runner jump), the counters at the top left in the HUD's gold style, each
// with its icon on a panel (the rings, the distance, the banked rings once there are any), the
// booster slots with their small counts, and the pause button at the top right.
std::string ControlsFile() {
  testkit::ControlsSceneOptions options;
  options.textStyle = "widgets/hud_counter_style";
  options.smallTextStyle = "widgets/hud_small_style";
  options.ringIcon = "Sprites/hud/ring";
  options.distanceIcon = "Sprites/hud/flag";
  options.scoreIcon = "Sprites/hud/star";
  options.counterPanel = "Sprites/hud/panel";
  options.pauseFace = "Sprites/hud/pause";
  options.pausePressedFace = "Sprites/hud/pause_pressed";
  options.ringsBankStartsHidden = true;
  options.boosterSlotWidth = 10;
  options.boosterSlotHeight = 8;
  // The goal bars stay out: the demo mission shows its goals nowhere else either.
  options.leaveOut = {"mc_progress"};
  return testkit::WickFile({testkit::ControlsScene(options).Bytes()}, "ingame_controls");
}

// The GUI files the game loads at start-up ("widgets", "sprites", "loading"), the showcase's
// screen "hud" (a "$" counter over a button in the top-left corner, the rest of the screen left
// to the scene), the pop-ups' layouts ("popups", "mission_info", "cloud_save") and the tutorial's ("tutorial_popup",
// "tutorial", "tutorial_booster", "tutorial_character"). The label's font
// is the system's DejaVu Sans Mono, copied in under its lower-case name; without it the label shows no glyphs and the
// rest still loads.
bool WriteGui(const Context&, const std::filesystem::path& folder) {
  const char* kFont = "dejavusansmono.ttf";
  std::error_code ec;
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", folder / kFont,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "demodata: the DejaVu Sans Mono font is not copied: %s\n", ec.message().c_str());
  testkit::WickNode style("TextStyle", "counter_style");
  style.properties.Text("FontName", kFont).Numbers("FontHeight", {0, 100}).Colour("PrimaryColor", 1, 0.85, 0.2, 1);
  // The in-run HUD's counters: gold (a colour the level's sky and ground do not use) on a dark shadow;
  // its small counts white.
  testkit::WickNode hudStyle("TextStyle", "hud_counter_style");
  hudStyle.properties.Text("FontName", kGameFont)
      .Numbers("FontHeight", {0, 100})
      .Enum("Style", 1, "Shadow")
      .Colour("ShadowColor", 0.05, 0.05, 0.15, 0.85)
      .Numbers("ShadowThickness", {2})
      .Colour("PrimaryColor", kHudTextColour[0], kHudTextColour[1], kHudTextColour[2], 1);
  testkit::WickNode smallStyle("TextStyle", "hud_small_style");
  smallStyle.properties.Text("FontName", kGameFont)
      .Numbers("FontHeight", {0, 45})
      .Enum("Style", 1, "Shadow")
      .Colour("ShadowColor", 0.05, 0.05, 0.15, 0.85)
      .Numbers("ShadowThickness", {1})
      .Colour("PrimaryColor", 1, 1, 1, 1);
  testkit::WickNode splashStyle("TextStyle", "splash_style");
  splashStyle.properties.Text("FontName", kGameFont).Numbers("FontHeight", {0, 100}).Colour("PrimaryColor", 1, 1, 1, 1);
  testkit::WickNode counter("Label", "coins");
  counter.properties.Numbers("MinSize", {0, 5})
      .Numbers("StretchFactor", {0})
      .Path("TextStyle", "widgets/counter_style")
      .Text("TestString", "$ 120");
  testkit::WickNode button("Button", "pause");
  button.properties.Numbers("MinSize", {24, 8})
      .Numbers("StretchFactor", {0})
      .Path("DefaultBackground", "Sprites/button/m")
      .Path("PressedBackground", "Sprites/button_pressed/m");
  testkit::WickNode restOfRow("HorizontalSpring", "rest");
  restOfRow.properties.Numbers("StretchFactor", {1});
  testkit::WickNode row("HorizontalContainer", "row");
  row.properties.Numbers("StretchFactor", {0});
  row.children = {button.Bytes(), restOfRow.Bytes()};
  testkit::WickNode restOfColumn("VerticalSpring", "rest");
  restOfColumn.properties.Numbers("StretchFactor", {1});
  testkit::WickNode hud("VerticalContainer", "main");
  hud.children = {counter.Bytes(), row.Bytes(), restOfColumn.Bytes()};
  std::vector<std::string> sprites = {SolidBank("button", "button.png"),
                                      SolidBank("button_pressed", "button_pressed.png"),
                                      SolidBank("team_backdrop", "team_backdrop.png")};
  for (std::string& bank : HudBanks()) sprites.push_back(std::move(bank));
  // The team screen's backdrop: the menu world's sky over its meadow, in the module's 4 x 4 pixels
  // (stretched across the screen).
  std::vector<std::uint8_t> backdrop;
  for (int y = 0; y < 4; ++y) {
    static const std::uint8_t kRows[4][3] = {{92, 142, 214}, {150, 190, 236}, {110, 160, 80}, {70, 120, 50}};
    for (int x = 0; x < 4; ++x) backdrop.insert(backdrop.end(), {kRows[y][0], kRows[y][1], kRows[y][2], 255});
  }
  return WriteFile(folder / "button.png", testkit::SolidPng(4, 4, 0xFF2C6BE0u)) &&
         WriteFile(folder / "team_backdrop.png", testkit::EncodePng(4, 4, backdrop)) &&
         WriteFile(folder / "button_pressed.png", testkit::SolidPng(4, 4, 0xFFE0A02Cu)) &&
         WriteFile(folder / "widgets.bwick",
                   testkit::WickFile({style.Bytes(), splashStyle.Bytes(), hudStyle.Bytes(), smallStyle.Bytes()},
                                     "widgets")) &&
         WriteFile(folder / "sprites.bwick", testkit::WickFile(sprites, "sprites")) &&
         WriteFile(folder / "loading.bwick", testkit::WickFile({testkit::WickNode("Label", "progress").Bytes(),
                                                                SplashLayout().Bytes(), HintLayout().Bytes()},
                                                               "loading")) &&
         WriteFile(folder / "options.bwick", OptionsFile()) &&
         WriteFile(folder / "vt_connect.bwick", ConnectPanelFile(MenuTopBar().Bytes())) &&
         WriteFile(folder / "popups.bwick", PopUpsWithOwnLayouts()) &&
         WriteFile(folder / "mission_info.bwick", MissionInfoFile()) &&
         WriteFile(folder / "story_dialog.bwick", testkit::StoryDialogFile(PopUpStyle())) &&
         WriteFile(folder / "hud.bwick", testkit::WickFile({hud.Bytes()}, "hud")) &&
         WriteFile(folder / "lobby.bwick", LobbyFile()) &&
         WriteFile(folder / "level_select.bwick", LevelSelectFile()) &&
         WriteFile(folder / "team_profile.bwick", TeamProfileFile()) &&
         WriteFile(folder / "gacha.bwick", GachaFile()) &&
         WriteFile(folder / "cloud_save.bwick", testkit::CloudSaveFile(PopUpStyle())) &&
         WriteFile(folder / "achievements.bwick", AchievementsFile()) &&
         WriteFile(folder / "tutorial_popup.bwick", TutorialPopUpLayouts()) &&
         WriteFile(folder / "tutorial.bwick", TutorialTapHints()) &&
         WriteFile(folder / "tutorial_booster.bwick", TutorialBoosterBodies()) &&
         WriteFile(folder / "tutorial_character.bwick", TutorialCharacterBodies()) &&
         WriteFile(folder / "ingame_controls.bwick", ControlsFile()) &&
         WriteFile(folder / "cinematic.bwick", CinematicFile()) &&
         WriteFile(folder / "ingame.bwick", testkit::PauseMenuFile(PauseStyle(), {FadeScreenScene()})) &&
         WriteFile(folder / "result_screen.bwick", ResultScreenFile());
}

// Small databases: each has the root element and the sections its readers look for, with the
// CRM configuration's initial values (a server-time check every 5 minutes), one reward pack and one
// reward pool.
// The level data: locations "mvl" and "dnw" (6 stars to unlock: all that missions 1 to 4 give, so the demo road
// stays on the map of "mvl"); the tutorial mission 0 on the demo level's chunks; missions 1 to 4 in "mvl", each
// after the one before (mission 1 the demo level, with its chunks as its sequence; 2 to 4 on a short course that
// reaches its finish line a few seconds after the start, so that the tutorial's road plays them in few frames);
// and mission 5 in "dnw", a boss with one attack pattern, after 4.
const std::string& DemoLevelData() {
  static const std::string text = [] {
    static const char* const kKinds[] = {"Finite", "Looped", "Infinite", "Boss", "Tutorial"};
    const DemoMission mission;
    testkit::LevelDataWriter writer;
    writer.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"localization", "STR_LOCATION_MVL"}, {"name", "mvl"}})
        .Location({{"id", "dnw"}, {"starsToUnlock", "6"}, {"localization", "STR_LOCATION_DNW"}, {"name", "dnw"}})
        .AttackPattern("demo_volley", {{{"name", "enemy"}, {"height", "1"}, {"timeWait", "1.5"}},
                                       {{"name", "enemy"}, {"height", "3"}, {"timeWait", "2"}}})
        .Boss({{"levelId", "5"}, {"health", "3"}, {"ringsPerHit", "5"}, {"rammingPeriod", "8"}},
              {{{"name", "demo_volley"}, {"weight", "1"}}})
        .Sequence("demo", mission.sequence)
        .Sequence("demo_short", {"chunkStart", "chunkStart", "chunkStart", "chunkFinish", "chunkGap"})
        .Sequence("demo_boss", {"chunkStart", "chunkRings", "chunkStart"})
        .Sequence("demo_boss_BR", {"chunkStart", "chunkGap"})
        .Level({{"index", "0"},
                {"name", "demo"},
                {"location", "mvl"},
                {"type", "Tutorial"},
                {"reward_pack", "demo_mission_0"}})
        .Level({{"index", "1"},
                {"name", "demo"},
                {"location", "mvl"},
                {"type", kKinds[mission.levelType]},
                {"loops_count", std::to_string(mission.loopsCount)},
                {"reward_pack", "demo_pack"},
                {"mission_hint", "Speed"}},
               {{{"type", "Collect"}, {"n", "10"}}, {{"type", "FinishLine"}, {"time", "45"}}, {{"type", "PerfectRun"}}})
        .Level({{"index", "2"},
                {"name", "demo_short"},
                {"location", "mvl"},
                {"type", "Finite"},
                {"unlock_after_level", "1"},
                {"reward_pack", "demo_mission_2"}},
               {{{"type", "Distance"}, {"n", "10"}, {"hero_team", "Speed"}}})
        .Level({{"index", "3"},
                {"name", "demo_short"},
                {"location", "mvl"},
                {"type", "Finite"},
                {"unlock_after_level", "2"},
                {"reward_pack", "demo_mission_3"}},
               {{{"type", "FinishLine"}}})
        .Level({{"index", "4"},
                {"name", "demo_short"},
                {"location", "mvl"},
                {"type", "Finite"},
                {"unlock_after_level", "3"},
                {"reward_pack", "demo_mission_4"}},
               {{{"type", "Collect"}, {"n", "60"}, {"hero_team", "Brusk"}}})
        .Level({{"index", "5"},
                {"name", "demo_boss"},
                {"location", "dnw"},
                {"type", "Boss"},
                {"unlock_after_level", "4"},
                {"stars_to_unlock", "6"},
                {"reward_pack", "demo_mission_3"}},
               {{{"type", "FinishLine"}}});
    return writer.Text();
  }();
  return text;
}

// The design database: the roster of the nine characters with their teams, types and text keys,
// and the consumables table below.
const std::string& DemoDesignDatabase();

// The design database's consumables table: the seven booster types, with three level values each.
constexpr const char kDemoBoosters[] =
    "  <Boosters>\n"
    "    <Booster Name=\"Magnet\" Activation=\"Manual\" RemoveAfterDie=\"Yes\" Spawn=\"Yes\" Skill=\"false\" "
    "RingsToActivate=\"0\" IconButton=\"Sprites/ui_boosters/magnet\" IconChunk=\"Sprites/ui_boosters/magnet\" "
    "NameLocalization=\"STR_BOOSTER_MAGNET\" DescriptionLocalization=\"STR_BOOSTER_MAGNET_DESC\" "
    "LevelParameterType=\"Duration\"><Level Multiplier=\"8\"/><Level Multiplier=\"10\"/>"
    "<Level Multiplier=\"12\"/></Booster>\n"
    "    <Booster Name=\"Spring\" Activation=\"Auto\" RemoveAfterDie=\"No\" Spawn=\"No\" "
    "IconButton=\"Sprites/ui_boosters/spring\" NameLocalization=\"STR_BOOSTER_SPRING\" "
    "DescriptionLocalization=\"STR_BOOSTER_SPRING_DESC\" "
    "LevelParameterType=\"Power\"><Level Multiplier=\"2\"/><Level Multiplier=\"3\"/>"
    "<Level Multiplier=\"4\"/></Booster>\n"
    "    <Booster Name=\"Invincible\" Activation=\"Manual\" RemoveAfterDie=\"Yes\" Spawn=\"No\" "
    "IconButton=\"Sprites/ui_boosters/invincible\" NameLocalization=\"STR_BOOSTER_INVINCIBLE\" "
    "DescriptionLocalization=\"STR_BOOSTER_INVINCIBLE_DESC\" "
    "LevelParameterType=\"Duration\"><Level Multiplier=\"5\"/><Level Multiplier=\"6\"/>"
    "<Level Multiplier=\"7\"/></Booster>\n"
    "    <Booster Name=\"TimeFreeze\" Activation=\"Auto\" Spawn=\"Yes\" "
    "IconChunk=\"Sprites/ui_boosters/timefreeze\" NameLocalization=\"STR_BOOSTER_TIMEFREEZE\" "
    "DescriptionLocalization=\"STR_BOOSTER_TIMEFREEZE_DESC\" "
    "LevelParameterType=\"Duration\"><Level Multiplier=\"5\"/><Level Multiplier=\"7\"/>"
    "<Level Multiplier=\"9\"/></Booster>\n"
    "    <Booster Name=\"ConvertCollectiblesRings\" Activation=\"Manual\" Skill=\"true\" "
    "RingsToActivate=\"50\" NameLocalization=\"STR_BOOSTER_CONVERT_RINGS\" LevelParameterType=\"Duration\">"
    "<Level Multiplier=\"6\"/><Level Multiplier=\"8\"/><Level Multiplier=\"10\"/></Booster>\n"
    "    <Booster Name=\"ConvertEnemies\" Activation=\"Manual\" Skill=\"true\" RingsToActivate=\"60\" "
    "NameLocalization=\"STR_BOOSTER_CONVERT_ENEMIES\" LevelParameterType=\"Duration\">"
    "<Level Multiplier=\"6\"/><Level Multiplier=\"8\"/><Level Multiplier=\"10\"/></Booster>\n"
    "    <Booster Name=\"InvincibilityMagnet\" Activation=\"Manual\" RemoveAfterDie=\"Yes\" Skill=\"true\" "
    "RingsToActivate=\"70\" NameLocalization=\"STR_BOOSTER_INVINCIBILITY_MAGNET\" "
    "LevelParameterType=\"None\"/>\n"
    "  </Boosters>\n";

const std::string& DemoDesignDatabase() {
  static const std::string text = [] {
    static const char* const kCharacters[][3] = {
        {"Vexil", "Hero", "Speed"},  {"Brusk", "Brennacks", "Power"},  {"Gorran", "Dark", "Fly"},
        {"Lissik", "Hero", "Fly"},   {"Pennit", "Brennacks", "Speed"}, {"Grumbar", "Dark", "Power"},
        {"Umbrax", "Dark", "Speed"}, {"Cressa", "Brennacks", "Fly"},   {"Torvek", "Dark", "Power"}};
    std::string out = "<vexildb>\n  <MainCharacters>\n";
    for (const auto& [name, team, type] : kCharacters) {
      out += std::string("    <Character Name=\"") + name + "\" Team=\"" + team + "\" Type=\"" + type +
             "\" NameLocalization=\"STR_CHAR_" + name + "\" AbilityDesc=\"STR_CHAR_" + name + "_ABILITY\"/>\n";
    }
    out += "  </MainCharacters>\n";
    out += kDemoBoosters;
    // The buddy abilities' values by level: the demo buddy's magnet radius (percent).
    out +=
        "  <BuddyAbility>\n    <Ability BuddyName=\"Kib_pibble\" AbilityType=\"IncreaseMagnetRadius\">"
        "<Level value=\"25\"/><Level value=\"40\"/><Level value=\"60\"/></Ability>\n  </BuddyAbility>\n";
    // The achievements: each kind at three levels, counters growing tenfold per level.
    out += "  <Achievements>\n";
    int trackingId = 1;
    for (const char* kind : kAchievementFamilies) {
      for (int level = 0; level < 3; ++level) {
        const int counter = (trackingId <= 3 ? 1000 : 10) * (level == 0 ? 1 : level == 1 ? 10 : 100);
        out += std::string("    <Achievement Name=\"") + kind + "_" + std::to_string(level) + "\" Counter=\"" +
               std::to_string(counter) + "\" Reward=\"" + std::to_string(100 * (level + 1)) +
               "\" Icon=\"Sprites/ui_achievements/" + AchievementIcon(kind) + "\" TrackingID=\"" +
               std::to_string(trackingId) + "\"/>\n";
        ++trackingId;
      }
    }
    // The tutorial's design chapters: a hint in the basic-controls level and one its gimmicks open.
    out +=
        "  </Achievements>\n  <Tutorial>\n"
        "    <chapter id=\"Hint_Jump\" type=\"GamePlayHint\" mission_id=\"0\" body=\"tutorial_popup/hint_jump\" "
        "title=\"STR_TUTORIAL_HINT_JUMP_TITLE\" is_big=\"false\"/>\n"
        "    <chapter id=\"Hint_Spikes\" type=\"GimmickHint\" mission_id=\"0\" body=\"tutorial_popup/hint_spikes\" "
        "title=\"STR_TUTORIAL_HINT_SPIKES_TITLE\" is_big=\"false\"/>\n"
        "  </Tutorial>\n" +
        HelpTable() + "</vexildb>\n";
    return out;
  }();
  return text;
}

// The rewards database: each mission's pack (the run's soft and hard currency and a draw from the
// demo pool; "demo_pack" is the first story mission's), a welcome pack, the demo pool of two
// entries and the first marathon achievement's pack. The tutorial's level-up and booster chapters
// leave a new player's balance at nothing, so the last tutorial mission's pack adds a fixed 100:
// enough for the shop's cheapest booster whatever the pool draws.
const std::string& DemoRewards() {
  static const std::string text = [] {
    std::string out = "<rewards>\n  <packs>\n";
    for (const char* pack : {"demo_pack", "demo_mission_0", "demo_mission_2", "demo_mission_3", "demo_mission_4"}) {
      out += std::string("    <pack name=\"") + pack +
             "\"><items>\n"
             "      <item logic=\"Spoils\" type=\"SoftCurrency\"/>\n"
             "      <item logic=\"Spoils\" type=\"HardCurrency\"/>\n"
             "      <item logic=\"Pool\" param=\"demo_pool\"/>\n";
      if (std::string_view(pack) == "demo_mission_4")
        out += "      <item logic=\"Value\" type=\"SoftCurrency\" amount=\"100\"/>\n";
      out += "    </items></pack>\n";
    }
    out +=
        "    <pack name=\"demo_welcome\"><items>\n"
        "      <item logic=\"Value\" type=\"SoftCurrency\" amount=\"250\"/>\n"
        "      <item logic=\"Value\" type=\"CharacterCard\" param=\"Brusk\" amount=\"1\"/>\n"
        "      <item logic=\"Pool\" param=\"demo_pool\"/>\n"
        "    </items></pack>\n"
        "    <pack name=\"ACHIEVEMENT_PACK_MARATHONER_0\"><items>\n"
        "      <item logic=\"Value\" type=\"SoftCurrency\" amount=\"150\"/>\n"
        "    </items></pack>\n  </packs>\n  <pools>\n"
        "    <pool name=\"demo_pool\"><items>\n"
        "      <item type=\"SoftCurrency\" amount=\"50\" ratio=\"3\"/>\n"
        "      <item type=\"HardCurrency\" amount=\"1\" ratio=\"1\"/>\n"
        "    </items></pool>\n  </pools>\n</rewards>\n";
    return out;
  }();
  return text;
}

const std::vector<Database>& Databases() {
  static const std::vector<Database> databases = {
      {"vexilshop",
       "<GameStoreItems>\n  <GameInitialValues>\n    <InitialValueItem id=\"coins\" value=\"500\"/>\n"
       "    <InitialValueItem id=\"revive_prices_in_rings_element_0\" value=\"100\"/>\n"
       "    <InitialValueItem id=\"revive_prices_in_rings_element_1\" value=\"200\"/>\n"
       "    <InitialValueItem id=\"revive_prices_in_rings_element_2\" value=\"300\"/>\n"
       "    <InitialValueItem id=\"seconds_time_reseted\" value=\"10\"/>\n"
       "    <InitialValueItem id=\"timer_manager_sync_period\" value=\"300000\"/>\n  </GameInitialValues>\n"
       "  <CharacterItem ingame_id=\"Character_Brusk\" currency=\"hard\" price=\"25\" enabled=\"1\"/>\n"
       "  <CharacterLevelUpItem ingame_id=\"Character_Vexil_LevelUpTo_2\" currency=\"soft\" price=\"1500\""
       " enabled=\"1\"/>\n"
       "  <BuddyItem ingame_id=\"Buddy_Kib_pibble\" currency=\"soft\" price=\"2000\" enabled=\"1\"/>\n"
       "  <BoosterItem ingame_id=\"Booster_Magnet\" currency=\"soft\" price=\"300\" enabled=\"1\"/>\n"
       "  <BoosterItem ingame_id=\"Booster_Spring\" currency=\"soft\" price=\"40\" enabled=\"1\"/>\n"
       "</GameStoreItems>\n"},
      {"vexildb", DemoDesignDatabase().c_str()},
      {"leveldata", DemoLevelData().c_str()},
      {"vexilrewards", DemoRewards().c_str()},
  };
  return databases;
}

// The story dialogs: mission 2's start, two lines between Vexil and Brusk.
const char* DemoStoryDialogs() {
  return "<dialogs>\n"
         "  <line mission_id=\"2\" mission_status=\"mission_start\" phrase_id=\"0\" title_id=\"STR_CHAR_NAME_VEXIL\""
         " body_id=\"STR_DIALOG_MISSION_START_2_0\" character_prerender_1=\"Vexil\""
         " character_prerender_2=\"Brusk\" character_flipped_2=\"1\" dialog_left=\"1\"/>\n"
         "  <line mission_id=\"2\" mission_status=\"mission_start\" phrase_id=\"1\" title_id=\"STR_CHAR_NAME_BRUSK\""
         " body_id=\"STR_DIALOG_MISSION_START_2_1\" character_prerender_1=\"Vexil\""
         " character_prerender_2=\"Brusk\" character_flipped_2=\"1\" dialog_left=\"0\"/>\n"
         "</dialogs>\n";
}

// Enciphered with the game's built-in key for them, as the game's data always is.
bool WriteXml(const Context&, const std::filesystem::path& folder) {
  const std::string& key = kiv::PlatformConfig::Instance().xmlVariantKey;
  for (const Database& database : Databases()) {
    const std::string file = std::string(database.name) + ".xtea";
    if (!WriteFile(folder / file, testkit::EncipheredFile(database.content, key))) return false;
  }
  if (!WriteFile(folder / "story_dialog.xml.xtea", testkit::EncipheredFile(DemoStoryDialogs(), key))) return false;
  return WriteCrmConfig(folder);
}

const char* DemoCrmConfig() {
  // The store catalogue: two items priced in game currency; the magnet is on promotion.
  return R"({"offline_store": {"promotion": {"end_date": "2030-12-31 23:59:59", "description": "Magnet week"},
  "prices": [
   {"item": "Booster_Magnet", "quantity": 1, "category": ["boosters"],
    "billing_methods": [{"name": "game", "type": "soft", "price": [{"price": 250, "currency": "soft"}],
                         "replaced_price": [{"price": 300, "currency": "soft"}]}]},
   {"item": "Character_Brusk", "quantity": 1, "category": ["characters"],
    "billing_methods": [{"name": "game", "type": "hard", "price": [{"price": 25, "currency": "hard"}]}]}]},
 "game": {"init": {"inventory": {"coins": 500, "revive_prices_in_rings": [100, 200, 300],
                                 "seconds_time_reseted": 10, "timer_manager_sync_period": 300000}},
          "rate_game_popup": 1}}
)";
}

bool WriteCrmConfig(const std::filesystem::path& folder) {
  std::vector<std::uint8_t> blob;
  if (ConfigStore::EncryptBlob(DemoCrmConfig(), blob) != 0) {
    std::fprintf(stderr, "demodata: cannot encipher crmconfig.xtea\n");
    return false;
  }
  return WriteFile(folder / "crmconfig.xtea", std::string(blob.begin(), blob.end()));
}

bool WriteLocaleFormats(const Context&, const std::filesystem::path& folder) {
  // One element per language of the game: its number styles, capitals and date and time formats.
  static const char* const kLangs = R"([
 {"code": "en", "currency": "COMMA", "quantity": "COMMA", "capital": "DEFAULT", "date": "%m/%d/%Y", "time": "%I:%M %p"},
 {"code": "fr", "currency": "SPACE", "quantity": "SPACE", "capital": "NOACCENTS", "date": "%d/%m/%Y", "time": "%H:%M"},
 {"code": "de", "currency": "DOT", "quantity": "DOT", "capital": "DEFAULT", "date": "%d.%m.%Y", "time": "%H:%M"},
 {"code": "es", "currency": "DOT", "quantity": "DOT", "capital": "NOACCENTS", "date": "%d/%m/%Y", "time": "%H:%M"},
 {"code": "it", "currency": "DOT", "quantity": "DOT", "capital": "DEFAULT", "date": "%d/%m/%Y", "time": "%H:%M"},
 {"code": "pt", "currency": "DOT", "quantity": "DOT", "capital": "DEFAULT", "date": "%d/%m/%Y", "time": "%H:%M"},
 {"code": "ru", "currency": "SPACE", "quantity": "SPACE", "capital": "DEFAULT", "date": "%d.%m.%Y", "time": "%H:%M"},
 {"code": "ja", "currency": "COMMA", "quantity": "COMMA", "capital": "DEFAULT", "date": "%Y/%m/%d", "time": "%H:%M"}
]
)";
  // Capitals of the accented lower-case letters and the letters without their accents; the demo's
  // texts need no French replacements.
  static const char* const kCapitals =
      R"([{"in": "é", "out": "É"}, {"in": "è", "out": "È"}, {"in": "ê", "out": "Ê"}, {"in": "à", "out": "À"},
 {"in": "ç", "out": "Ç"}, {"in": "ü", "out": "Ü"}, {"in": "ö", "out": "Ö"}, {"in": "ä", "out": "Ä"},
 {"in": "ñ", "out": "Ñ"}]
)";
  static const char* const kNoAccents =
      R"([{"in": "É", "out": "E"}, {"in": "È", "out": "E"}, {"in": "Ê", "out": "E"}, {"in": "À", "out": "A"},
 {"in": "Ç", "out": "C"}, {"in": "Ü", "out": "U"}, {"in": "Ö", "out": "O"}, {"in": "Ä", "out": "A"},
 {"in": "Ñ", "out": "N"}]
)";
  static const char* const kFrenchFix = "[]\n";
  return WriteFile(folder / "langs.json", kLangs) && WriteFile(folder / "capitalization.json", kCapitals) &&
         WriteFile(folder / "noaccent.json", kNoAccents) && WriteFile(folder / "frenchfix.json", kFrenchFix);
}

bool WriteGameProfiles(const Context&, const std::filesystem::path& folder) {
  // The quality profiles, one choice per type by the device specs:
  // - "GPU": a software rasterizer (the GL renderer names Mesa's llvmpipe or softpipe), which shades
  //   every pixel on the processor, draws the shadows in a map of 512 x 256 with one sample a pixel
  //   and leaves out the full-screen effect, the depth of field with the depth pass it reads and
  //   the anisotropic filtering, the effects that cost such a renderer most processor time a
  //   frame for the least picture; its slider steps up to the full profile.
  //   Computers (the processor families a desktop reports as its machine) draw the level's
  //   shadows, in a map of 1024 x 512 softened over 3 x 3 texels; any other device draws none and
  //   takes the low shader set. A computer's slider can step down to the other profile. Every
  //   device draws its solids nearest first: the depth test then skips the shading of what lies
  //   behind (with a software rasterizer, about a quarter of a level frame's drawing).
  // - "CPU": four cores or more stream the level at the full time limits and run physics on its own
  //   threads; fewer cores stream in shorter slices and keep to 30 frames a second.
  // - "MEM": 2 GiB or more keeps the full texture budget and the sounds loaded; less halves the
  //   textures' largest level and drops sounds no longer played.
  // - "ColorCorrection": every device grades the picture a little more saturated and warmer.
  static const char* const kQuality = R"({
 "header": {"library_version": 1, "file_version": 2},
 "profiles": {
  "ColorCorrection": {
   "selection": [{"Graded": []}],
   "overrides": {
    "Graded": {"CC_Tags": "Main", "Main_Saturation": 0.6, "Main_BrightnessRed": 0.04, "Main_BrightnessBlue": -0.04}
   }
  },
  "CPU": {
   "selection": [{"Fast": [[["CORES>=4"]]]}, {"Slow": []}],
   "priority": {"Fast": ["", "Slow"]},
   "defaults": [{"Default": [["chunksLoadingTimeLimit", 1000], ["chunksUnloadingTimeLimit", 1000],
                             ["entitiesResetTimeLimit", 1000], ["entitiesRegisterTimeLimit", 1000],
                             ["usePhysicsTrheads", 1], ["fpsLimitGameLevel", 60], ["fpsLimitMenu", 30]]}],
   "overrides": {
    "Fast": {},
    "Slow": {"chunksLoadingTimeLimit": 400, "chunksUnloadingTimeLimit": 400, "entitiesResetTimeLimit": 400,
             "entitiesRegisterTimeLimit": 400, "usePhysicsTrheads": 0, "fpsLimitGameLevel": 30}
   }
  },
  "GPU": {
   "selection": [
    {"Software": [[["GPU$$llvmpipe", "GPU$$softpipe"]]]},
    {"High": [[["MODEL$$x86_64", "MODEL$$aarch64", "MODEL$$i686"]]]},
    {"Low": []}
   ],
   "priority": {"Software": ["High", "Low", ""], "High": ["", "Low", ""]},
   "defaults": [{"Default": [["shadowsCastGroup", 0], ["shadowsResolution", 512], ["shadowsPCFQuality", 0],
                             ["useFog", 1], ["postFX", 1], ["useDof", 1], ["textureAnisotropy", 4],
                             ["lowGPUConfig", 0], ["farZoneCoeff", 100.0], ["sortSolidsFrontToBack", 1]]}],
   "overrides": {
    "Software": {"shadowsCastGroup": 2, "shadowsResolution": 512, "postFX": 0, "useDof": 0, "textureAnisotropy": 1},
    "High": {"shadowsCastGroup": 2, "shadowsResolution": 1024, "shadowsPCFQuality": 2},
    "Low": {"useDof": 0, "postFX": 0, "textureAnisotropy": 1, "lowGPUConfig": 1, "farZoneCoeff": 80.0}
   }
  },
  "MEM": {
   "selection": [{"Big": [[["MEM_T>=2048"]]]}, {"Small": []}],
   "priority": {"Big": ["", "Small"]},
   "defaults": [{"Default": [["textureBudgetMB", 100], ["textureMipCut", 0], ["freeMoreMemory", 0],
                             ["preloadSounds", 1], ["cleanOutdatedSounds", 0]]}],
   "overrides": {
    "Big": {},
    "Small": {"textureBudgetMB": 48, "textureMipCut": 1, "freeMoreMemory": 1, "cleanOutdatedSounds": 1}
   }
  }
 }
}
)";
  // Phones (below 7 inches) and tablets: the display and the fonts at their own size.
  static const char* const kProfiles = R"({
 "RES_1": {"resolutions": {"minDII": 0, "maxDII": 7, "minW": 0, "minH": 0},
           "deviceScaleCoeff": 1.0, "scaleFonts": 100, "scaleDisplay": 100, "preRenderTargetSizeFactor": 1.0},
 "RES_2": {"resolutions": {"minDII": 7, "minW": 0, "minH": 0},
           "deviceScaleCoeff": 1.0, "scaleFonts": 100, "scaleDisplay": 100, "preRenderTargetSizeFactor": 1.0}
}
)";
  return WriteFile(folder / "gameprofiles.json", kQuality) && WriteFile(folder / "gameprofiles_res.json", kProfiles);
}

// The sound packs the game's start loads from the data root: the setup pack with the music and
// sound-effects groups, and the base sounds: a short sound and a looping music track, and the demo
// level's sounds (a ring collected, the character's jump, hit, damage, fall
// out and death, an enemy in view and
// defeated, a ride through a dash ring), the HUD's button click, the pop-ups' sounds (the
// buttons' selects and the slide of a pop-up coming in) and the menus' back and the team screen's
// character switch and booster equip.
bool WriteSounds(const Context&, const std::filesystem::path& folder) {
  testkit::SoundPackSpec setup;
  setup.name = "setup";
  setup.uid = 1000;
  setup.setup = true;
  setup.groups = {"k_bgm", "k_sfx"};
  testkit::SoundPackSpec base;
  base.name = "base_sounds";
  base.uid = 2000;
  base.groups = setup.groups;
  base.sounds = {{"demo_click", {"demo_click.wav"}, {}, "k_sfx"},
                 {"demo_music", {"demo_music.wav"}, {}, "k_bgm", true},
                 {kRingSound, {"ring.wav"}, {}, "k_sfx"},
                 {kJumpSound, {"jump.wav"}, {}, "k_sfx"},
                 {kHitSound, {"hit.wav"}, {}, "k_sfx"},
                 {kDamageSound, {"damage.wav"}, {}, "k_sfx"},
                 {kFallSound, {"fall.wav"}, {}, "k_sfx"},
                 {kDeathSound, {"death.wav"}, {}, "k_sfx"},
                 {kEnemySound, {"enemy.wav"}, {}, "k_sfx"},
                 {kEnemyDefeatSound, {"enemy_defeat.wav"}, {}, "k_sfx"},
                 {kDashRingSound, {"dash_ring.wav"}, {}, "k_sfx"},
                 {"ui_select", {"ui_select.wav"}, {}, "k_sfx"},
                 {"sfx_ui_select", {"ui_select.wav"}, {}, "k_sfx"},
                 {"ui_menuSlideIn", {"ui_slide_in.wav"}, {}, "k_sfx"},
                 {"sfx_ui_back", {"ui_slide_in.wav"}, {}, "k_sfx"},
                 {"ui_back", {"ui_slide_in.wav"}, {}, "k_sfx"},
                 {"ui_playMission", {"ui_select.wav"}, {}, "k_sfx"},
                 {"ui_switchCharacter", {"ui_select.wav"}, {}, "k_sfx"},
                 {"ui_boosterEquipped", {"ui_select.wav"}, {}, "k_sfx"},
                 // The team screen's tabs, booster cards, removals, purchases and locked buttons.
                 {"ui_boosterMenuExpand", {"ui_slide_in.wav"}, {}, "k_sfx"},
                 {"ui_buddiesMenuExpand", {"ui_slide_in.wav"}, {}, "k_sfx"},
                 {"ui_tapBooster", {"ui_select.wav"}, {}, "k_sfx"},
                 {"ui_boosterRemoved", {"ui_slide_in.wav"}, {}, "k_sfx"},
                 {"ui_buy", {"ui_select.wav"}, {}, "k_sfx"},
                 {"ui_locked", {"ui_slide_in.wav"}, {}, "k_sfx"},
                 {"resultScreen", {"result.wav"}, {}, "k_sfx"}};
  base.files = {{"demo_click.wav", testkit::ToneWav(0.15, {880.0, 1320.0}, 12000)},
                {"demo_music.wav", testkit::ToneWav(2.0, {220.0, 277.0, 330.0}, 6000)},
                {"ring.wav", testkit::ToneWav(0.25, {1760.0, 2637.0}, 12000)},
                {"jump.wav", testkit::ToneWav(0.2, {523.0, 784.0}, 10000)},
                {"hit.wav", testkit::ToneWav(0.3, {180.0, 190.0}, 14000)},
                {"damage.wav", testkit::ToneWav(0.3, {250.0, 125.0}, 12000)},
                {"fall.wav", testkit::ToneWav(0.6, {440.0, 220.0}, 10000)},
                {"death.wav", testkit::ToneWav(0.6, {330.0, 165.0}, 10000)},
                {"enemy.wav", testkit::ToneWav(0.4, {300.0, 450.0}, 8000)},
                {"enemy_defeat.wav", testkit::ToneWav(0.3, {600.0, 300.0}, 10000)},
                {"dash_ring.wav", testkit::ToneWav(0.3, {988.0, 1480.0}, 10000)},
                {"ui_select.wav", testkit::ToneWav(0.1, {1320.0}, 9000)},
                {"ui_slide_in.wav", testkit::ToneWav(0.15, {660.0, 990.0}, 8000)},
                {"result.wav", testkit::ToneWav(0.8, {523.0, 659.0, 784.0}, 9000)}};
  return WriteFile(folder / "setup.pellpack", testkit::WriteSoundPack(setup)) &&
         WriteFile(folder / "base_sounds.pellpack", testkit::WriteSoundPack(base));
}

// The level-sequence graphs: the project keeps their GraphML as text; the game reads the converted
// ".bgraphml" files of the same names.
bool WriteLevelSequences(const Context& context, const std::filesystem::path& folder) {
  const std::filesystem::path sources = context.source / "levelsSequences";
  kiv::StreamManager& streams = kiv::StreamManager::Instance();
  const std::shared_ptr<kiv::IStreamFactory> mounted = streams.Mount(kiv::String(sources.c_str()), "*");
  bool ok = mounted != nullptr;
  for (const char* name : {"levelssequences", "minigamesequences"}) {
    if (!ok) break;
    const std::string source = std::string(name) + ".graphml";
    std::shared_ptr<pugi::xml_document> document = LoadXmlDocument(kiv::String(source.c_str()));
    if (!document->first_child()) {
      std::fprintf(stderr, "demodata: cannot read '%s'\n", (sources / source).c_str());
      ok = false;
      break;
    }
    LevelSequenceGraphParser converter;
    document->traverse(converter);
    kiv::MemoryStream& out = converter.GetOutput();
    // The converted file must load back whole, with its entries.
    kiv::MemoryStream check(out.Data(), out.GetSize());
    check.Open();
    LevelSequenceGraphParserGame reader;
    const std::unique_ptr<LevelSequenceGraph> graph = reader.ParseStream(check, kiv::String(name));
    if (!graph || graph->Entries().empty()) {
      std::fprintf(stderr, "demodata: '%s' gives no graph with an entry\n", source.c_str());
      ok = false;
      break;
    }
    ok = WriteFile(folder / (std::string(name) + ".bgraphml"),
                   std::string(reinterpret_cast<const char*>(out.Data()), out.GetSize()));
  }
  if (mounted) streams.Unmount(mounted.get());
  return ok;
}

}  // namespace demodata
