#include "DemoData.h"

#include "LevelSequences/LevelSequenceGraph.h"
#include "LevelSequences/LevelSequenceGraphParser.h"
#include "core/PlatformConfig.h"
#include "online-client/storage/ConfigStore.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "utils/XmlDocument.h"

#include "testkit/LevelDataWriter.h"
#include "testkit/EncipheredFileWriter.h"
#include "testkit/ModelWriter.h"
#include "testkit/PngWriter.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/TextsWriter.h"
#include "testkit/SoundPackWriter.h"
#include "testkit/StateSetWriter.h"
#include "testkit/WavBuilder.h"
#include "testkit/WickWriter.h"
#include "testkit/ControlsSceneWriter.h"

#include "DemoAssets.h"
#include "DemoLevel.h"

#include <cstdio>
#include <fstream>
#include <iterator>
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
      {"lists", nullptr},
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
  return WriteSounds(context, context.out) && WriteLocaleFormats(context, context.out);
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
                     {"mov_hud_icon_booster_3", 32, 0, 32, 32}})};
}

// The splash layout the start-up shows ("loading/splash"): the game's title over its loading line
// ("mc2", which the splash state hides), both texts of the text table, centred by springs.
testkit::WickNode SplashLayout() {
  const auto spring = [] {
    testkit::WickNode node("VerticalSpring", "rest");
    node.properties.Numbers("StretchFactor", {1});
    return node;
  };
  const auto line = [](const char* name, const char* text, double height) {
    testkit::WickNode label("Label", name);
    label.properties.Numbers("MinSize", {0, height})
        .Numbers("StretchFactor", {0})
        .Path("TextStyle", "widgets/splash_style")
        .Text("TestString", text);
    return label;
  };
  testkit::WickNode top = spring(), bottom = spring();
  top.name = "top";
  bottom.name = "bottom";
  testkit::WickNode splash("VerticalContainer", "splash");
  splash.children = {top.Bytes(), line("title", "$STR_SPLASH_TITLE", 14).Bytes(),
                     line("mc2", "$STR_SPLASH_LOADING", 6).Bytes(), bottom.Bytes()};
  return splash;
}

// The pop-ups' look: the HUD's panel behind them, the button faces, and the splash's white text.
testkit::PopUpLayoutStyle PopUpStyle() {
  testkit::PopUpLayoutStyle style;
  style.textStyle = "widgets/splash_style";
  style.panelSprite = "Sprites/hud/panel";
  style.buttonSprite = "Sprites/button/m";
  style.buttonPressedSprite = "Sprites/button_pressed/m";
  style.panelWidth = 240;
  style.panelHeight = 200;
  return style;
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

// The English text table ("en.texts"): the splash's texts, the pop-ups' texts and the HUD's texts.
bool WriteTexts(const Context&, const std::filesystem::path& folder) {
  const std::string table = testkit::TextsWriter()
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
                                .Add("STR_GOAL_KILL_BOSS", "Boss")
                                .Bytes();
  return WriteFile(folder / "en.texts", table);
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
// to the scene) and the pop-ups' layouts ("popups", "cloud_save", "tutorial_popup"). The label's font is the system's
// DejaVu Sans Mono, copied in under its lower-case name; without it the label shows no glyphs and the rest still loads.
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
                                      SolidBank("button_pressed", "button_pressed.png")};
  for (std::string& bank : HudBanks()) sprites.push_back(std::move(bank));
  return WriteFile(folder / "button.png", testkit::SolidPng(4, 4, 0xFF2C6BE0u)) &&
         WriteFile(folder / "button_pressed.png", testkit::SolidPng(4, 4, 0xFFE0A02Cu)) &&
         WriteFile(folder / "widgets.bwick",
                   testkit::WickFile({style.Bytes(), splashStyle.Bytes(), hudStyle.Bytes(), smallStyle.Bytes()},
                                     "widgets")) &&
         WriteFile(folder / "sprites.bwick", testkit::WickFile(sprites, "sprites")) &&
         WriteFile(
             folder / "loading.bwick",
             testkit::WickFile({testkit::WickNode("Label", "progress").Bytes(), SplashLayout().Bytes()}, "loading")) &&
         WriteFile(folder / "hud.bwick", testkit::WickFile({hud.Bytes()}, "hud")) &&
         WriteFile(folder / "popups.bwick", testkit::PopUpsFile(PopUpStyle())) &&
         WriteFile(folder / "cloud_save.bwick", testkit::CloudSaveFile(PopUpStyle())) &&
         WriteFile(folder / "tutorial_popup.bwick", testkit::TutorialPopUpFile(PopUpStyle())) &&
         WriteFile(folder / "ingame_controls.bwick", ControlsFile());
}

// Small databases: each has the root element and the sections its readers look for, with the
// CRM configuration's initial values (a server-time check every 5 minutes), one reward pack and one
// reward pool.
// The level data: locations "mvl" and "dnw" (3 stars to unlock); the tutorial mission 0; missions
// 1 to 3 in "mvl" (mission 1 the demo level, with its chunks as its sequence; 2 after 1; 3 a boss
// with one attack pattern, after 2) and mission 4 in "dnw".
const std::string& DemoLevelData() {
  static const std::string text = [] {
    static const char* const kKinds[] = {"Finite", "Looped", "Infinite", "Boss", "Tutorial"};
    const DemoMission mission;
    testkit::LevelDataWriter writer;
    writer.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"localization", "STR_LOCATION_MVL"}, {"name", "mvl"}})
        .Location({{"id", "dnw"}, {"starsToUnlock", "3"}, {"localization", "STR_LOCATION_DNW"}, {"name", "dnw"}})
        .AttackPattern("demo_volley", {{{"name", "enemy"}, {"height", "1"}, {"timeWait", "1.5"}},
                                       {{"name", "enemy"}, {"height", "3"}, {"timeWait", "2"}}})
        .Boss({{"levelId", "3"}, {"health", "3"}, {"ringsPerHit", "5"}, {"rammingPeriod", "8"}},
              {{{"name", "demo_volley"}, {"weight", "1"}}})
        .Sequence("demo", mission.sequence)
        .Sequence("demo_boss", {"chunkStart", "chunkRings", "chunkStart"})
        .Sequence("demo_boss_BR", {"chunkStart", "chunkGap"})
        .Level({{"index", "0"},
                {"name", "tutorial"},
                {"location", "mvl"},
                {"type", "Tutorial"},
                {"reward_pack", "demo_mission_0"}})
        .Level({{"index", "1"},
                {"name", "demo"},
                {"location", "mvl"},
                {"type", kKinds[mission.levelType]},
                {"loops_count", std::to_string(mission.loopsCount)},
                {"reward_pack", "demo_pack"}},
               {{{"type", "Collect"}, {"n", "30"}}, {{"type", "FinishLine"}, {"time", "45"}}, {{"type", "PerfectRun"}}})
        .Level({{"index", "2"},
                {"name", "demo"},
                {"location", "mvl"},
                {"type", "Finite"},
                {"unlock_after_level", "1"},
                {"reward_pack", "demo_mission_2"}},
               {{{"type", "Distance"}, {"n", "200"}, {"hero_team", "Speed"}}})
        .Level({{"index", "3"},
                {"name", "demo_boss"},
                {"location", "mvl"},
                {"type", "Boss"},
                {"unlock_after_level", "2"},
                {"reward_pack", "demo_mission_3"}},
               {{{"type", "FinishLine"}}})
        .Level({{"index", "4"},
                {"name", "demo"},
                {"location", "dnw"},
                {"type", "Finite"},
                {"stars_to_unlock", "3"},
                {"reward_pack", "demo_mission_4"}},
               {{{"type", "Collect"}, {"n", "60"}, {"hero_team", "Brusk"}}});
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
    "LevelParameterType=\"Power\"><Level Multiplier=\"2\"/><Level Multiplier=\"3\"/>"
    "<Level Multiplier=\"4\"/></Booster>\n"
    "    <Booster Name=\"Invincible\" Activation=\"Manual\" RemoveAfterDie=\"Yes\" Spawn=\"No\" "
    "IconButton=\"Sprites/ui_boosters/invincible\" NameLocalization=\"STR_BOOSTER_INVINCIBLE\" "
    "LevelParameterType=\"Duration\"><Level Multiplier=\"5\"/><Level Multiplier=\"6\"/>"
    "<Level Multiplier=\"7\"/></Booster>\n"
    "    <Booster Name=\"TimeFreeze\" Activation=\"Auto\" Spawn=\"Yes\" "
    "IconChunk=\"Sprites/ui_boosters/timefreeze\" NameLocalization=\"STR_BOOSTER_TIMEFREEZE\" "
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
    static const char* const kAchievementKinds[] = {
        "MARATHONER",  "HIGH_ROLLER",       "UNSTOPPABLE",   "TRAILBLAZER",     "DREAM_TEAM", "SECOND_SQUAD",
        "THIRD_SQUAD", "BUDDIES_COLLECTOR", "PERFECTIONIST", "TREASURE_HUNTER", "SUPERSTAR"};
    out += "  <Achievements>\n";
    int trackingId = 1;
    for (const char* kind : kAchievementKinds) {
      for (int level = 0; level < 3; ++level) {
        const int counter = (trackingId <= 3 ? 1000 : 10) * (level == 0 ? 1 : level == 1 ? 10 : 100);
        out += std::string("    <Achievement Name=\"") + kind + "_" + std::to_string(level) + "\" Counter=\"" +
               std::to_string(counter) + "\" Reward=\"" + std::to_string(100 * (level + 1)) + "\" Icon=\"ach_" + kind +
               "\" TrackingID=\"" + std::to_string(trackingId) + "\"/>\n";
        ++trackingId;
      }
    }
    out += "  </Achievements>\n  <Tutorial/>\n  <help/>\n</vexildb>\n";
    return out;
  }();
  return text;
}

// The rewards database: each mission's pack (the run's soft and hard currency and a draw from the
// demo pool; "demo_pack" is the first story mission's), a welcome pack, the demo pool of two
// entries and the first marathon achievement's pack.
const std::string& DemoRewards() {
  static const std::string text = [] {
    std::string out = "<rewards>\n  <packs>\n";
    for (const char* pack : {"demo_pack", "demo_mission_0", "demo_mission_2", "demo_mission_3", "demo_mission_4"}) {
      out += std::string("    <pack name=\"") + pack +
             "\"><items>\n"
             "      <item logic=\"Spoils\" type=\"SoftCurrency\"/>\n"
             "      <item logic=\"Spoils\" type=\"HardCurrency\"/>\n"
             "      <item logic=\"Pool\" param=\"demo_pool\"/>\n"
             "    </items></pack>\n";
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
       "</GameStoreItems>\n"},
      {"vexildb", DemoDesignDatabase().c_str()},
      {"leveldata", DemoLevelData().c_str()},
      {"vexilrewards", DemoRewards().c_str()},
  };
  return databases;
}

// Enciphered with the game's built-in key for them, as the game's data always is.
bool WriteXml(const Context&, const std::filesystem::path& folder) {
  const std::string& key = kiv::PlatformConfig::Instance().xmlVariantKey;
  for (const Database& database : Databases()) {
    const std::string file = std::string(database.name) + ".xtea";
    if (!WriteFile(folder / file, testkit::EncipheredFile(database.content, key))) return false;
  }
  return WriteCrmConfig(folder);
}

const char* DemoCrmConfig() {
  return R"({"offline_store": {"items": []},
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
  // The quality profiles of the graphics: computers (the processor families a desktop reports as
  // its machine) draw the level's shadows, in a map of 1024 x 512 softened over 3 x 3 texels; any
  // other device draws none. A computer's slider can step down to the other profile.
  static const char* const kQuality = R"({
 "header": {"library_version": 1, "file_version": 1},
 "profiles": {
  "GPU": {
   "selection": [
    {"High": [[["MODEL$$x86_64", "MODEL$$aarch64", "MODEL$$i686"]]]},
    {"Low": []}
   ],
   "priority": {"High": ["", "Low", ""]},
   "defaults": [{"Default": [["shadowsCastGroup", 0], ["shadowsResolution", 512], ["shadowsPCFQuality", 0]]}],
   "overrides": {
    "High": {"shadowsCastGroup": 2, "shadowsResolution": 1024, "shadowsPCFQuality": 2},
    "Low": {}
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
// defeated, a ride through a dash ring), the HUD's button click and the pop-ups' sounds (the
// buttons' selects and the slide of a pop-up coming in).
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
                 {"ui_menuSlideIn", {"ui_slide_in.wav"}, {}, "k_sfx"}};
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
                {"ui_slide_in.wav", testkit::ToneWav(0.15, {660.0, 990.0}, 8000)}};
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
