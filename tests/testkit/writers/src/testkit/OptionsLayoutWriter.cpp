/*
 * Builds the options menu and the connect panel as trees of layout nodes, from the leaves up. A
 * helper returns a WickNode, and its Bytes() go into the parent's child list as a finished string,
 * so a node needs all its properties and children before Bytes() is called; later changes would
 * not reach the parent. Page, Row and Button are the shared pieces, and the scene functions
 * arrange them. The style supplies sprites, colours and the unit that most sizes are multiplied
 * by.
 */
#include "testkit/OptionsLayoutWriter.h"

#include <utility>
#include <vector>

#include "testkit/LayoutNodes.h"
#include "testkit/WickWriter.h"

namespace testkit {

namespace {

using layout::Face;
using layout::Gap;
using layout::Spring;

// Each code is also the name of its language's button. LanguagePage loops over the codes and uses
// the same index for the names, so an entry must be added to both lists at the same place.
const char* const kLanguageCodes[] = {"en", "es", "fr", "de", "pt", "it", "ru", "vi",
                                      "ar", "th", "pl", "tr", "la", "ko", "zh", "zh_hant"};
// The languages' own names, in the codes' order.
const char* const kLanguageNames[] = {
    "English", "Espanol", "Francais", "Deutsch", "Portugues", "Italiano", "Russkiy",  "Tieng Viet",
    "Arabiya", "Thai",    "Polski",   "Turkce",  "Latino",    "Hangugeo", "Zhongwen", "Zhongwen (trad.)"};

// The children are already serialised, and their order in the list is their order in the node. A
// stretch of 0 is passed for boxes that should not take part in sharing out space, such as the
// help item and its title.
WickNode Box(const char* type, const std::string& name, std::vector<std::string> children, double stretch = 1) {
  WickNode node(type, name);
  node.properties.Numbers("StretchFactor", {stretch});
  node.children = std::move(children);
  return node;
}

WickNode Label(const OptionsLayoutStyle& style, const std::string& name, const std::string& text, double height) {
  // The height goes in unscaled because the unit is passed beside it. Callers give plain numbers
  // such as 24 here, while the MinSize values in this code are multiplied by hand.
  return layout::Label(style.unit, style.textStyle, name, text, height);
}

WickNode Visual(const OptionsLayoutStyle& style, const std::string& name, const std::string& sprite,
                const std::string& text) {
  WickNode visual("StackContainer", name);
  // The text scales down into the button rather than widening it: a row or grid of buttons keeps
  // to the page's width whatever their texts.
  WickNode label = Label(style, "txt_label", text, 24);
  label.properties.Enum("TextPolicy", 3, "Scale");
  visual.children = {Face("face", sprite, style.buttonColour).Bytes(), label.Bytes()};
  return visual;
}

// The width is in units: the default at a unit of 2 gives a minimum of 280 x 72. The three
// children are the looks of the button's states, with the same text in each; the disabled one
// shares the pressed sprite.
WickNode Button(const OptionsLayoutStyle& style, const std::string& name, const std::string& text, double width = 140) {
  WickNode button("ButtonContainer", name);
  button.properties.Numbers("MinSize", {width * style.unit, 36 * style.unit}).Numbers("StretchFactor", {0});
  button.children = {Visual(style, "default", style.buttonSprite, text).Bytes(),
                     Visual(style, "pressed", style.buttonPressedSprite, text).Bytes(),
                     Visual(style, "disabled", style.buttonPressedSprite, text).Bytes()};
  return button;
}

// A row of items between two springs, apart by 15 % of its height (6 units in a row 40 high).
WickNode Row(const std::string& name, const std::vector<std::string>& items, double height) {
  // The height arrives already multiplied by the unit, unlike the width of Button, and the spacing
  // is derived from it. The springs take their names from the row, so rows with different names
  // have different springs.
  WickNode row("HorizontalContainer", name);
  row.properties.Numbers("MinSize", {0, height}).Numbers("StretchFactor", {0}).Numbers("Spacing", {0.15 * height, 0});
  row.children.push_back(Spring("HorizontalSpring", name + "_left").Bytes());
  for (const std::string& item : items) row.children.push_back(item);
  row.children.push_back(Spring("HorizontalSpring", name + "_right").Bytes());
  return row;
}

// A page: a panel face under its column.
WickNode Page(const OptionsLayoutStyle& style, const std::string& name, std::vector<std::string> content) {
  WickNode column = Box("VerticalContainer", "column", std::move(content));
  // The spacing is vertical only, 8 units between the parts of the page.
  column.properties.Numbers("Spacing", {0, 8 * style.unit});
  return Box("StackContainer", name, {Face("page_face", style.panelSprite, style.panelColour).Bytes(), column.Bytes()});
}

WickNode VolumeLine(const OptionsLayoutStyle& style, const std::string& name, const std::string& caption) {
  WickNode slider("Slider", "slider");
  slider.properties.Numbers("MinSize", {300 * style.unit, 32 * style.unit}).Numbers("StretchFactor", {0});
  slider.properties.Enum("Direction", 0, "Horizontal");
  // Each sprite is optional, and an empty one leaves its property out instead of writing an empty
  // path. The normal and pressed states share the same track and knob.
  if (!style.sliderTrackSprite.empty()) slider.properties.Path("NormalBackground", style.sliderTrackSprite);
  if (!style.sliderTrackSprite.empty()) slider.properties.Path("PressedBackground", style.sliderTrackSprite);
  if (!style.sliderKnobSprite.empty()) slider.properties.Path("NormalKnob", style.sliderKnobSprite);
  if (!style.sliderKnobSprite.empty()) slider.properties.Path("PressedKnob", style.sliderKnobSprite);
  if (!style.sliderFillSprite.empty()) slider.properties.Path("FillBackground", style.sliderFillSprite);
  WickNode captionLine = Label(style, "txt_caption", caption, 32);
  // Both volume lines ask for the same 200 units here, whatever the length of their captions,
  // beside a slider of 300.
  captionLine.properties.Numbers("MinSize", {200 * style.unit, 32 * style.unit});
  return Row(name, {captionLine.Bytes(), slider.Bytes()}, 40 * style.unit);
}

WickNode SoundPage(const OptionsLayoutStyle& style) {
  // The springs above and below enclose the two volume lines.
  return Page(
      style, "mc_sound",
      {Spring("VerticalSpring", "top").Bytes(), VolumeLine(style, "mc_sfx", "$STR_MENU_OPTIONS_SFX").Bytes(),
       VolumeLine(style, "mc_bgm", "$STR_MENU_OPTIONS_MUSIC").Bytes(), Spring("VerticalSpring", "bottom").Bytes()});
}

WickNode LanguagePage(const OptionsLayoutStyle& style) {
  WickNode grid("GridContainer", "mc_languages");
  // Four buttons a row, each cell of a button's proportions (a cell takes the grid's width / 4).
  grid.properties.Enum("Direction", 0, "Horizontal")
      .Numbers("ColumnCount", {4})
      .Enum("ItemAspectRatioMode", 1, "Vertical")
      .Numbers("ItemAspectRatio", {36.0 / 140.0})
      .Numbers("Spacing", {6 * style.unit, 6 * style.unit});
  for (std::size_t i = 0; i < std::size(kLanguageCodes); ++i)
    grid.children.push_back(Button(style, kLanguageCodes[i], kLanguageNames[i]).Bytes());
  return Page(style, "mc_language", {grid.Bytes()});
}

WickNode HelpPage(const OptionsLayoutStyle& style) {
  // A single item is written, with an empty title and an empty hint box. The title has a stretch
  // of 0 and the hint box the default of 1, so spare height in the item goes to the hint.
  WickNode item = Box("VerticalContainer", "item",
                      {Box("StackContainer", "title", {Label(style, "title_label", "", 28).Bytes()}, 0).Bytes(),
                       Box("StackContainer", "hint", {}).Bytes()},
                      0);
  item.properties.Numbers("MinSize", {300 * style.unit, 200 * style.unit});
  WickNode grid("GridContainer", "gc_hints");
  grid.properties.Numbers("ColumnCount", {2}).Numbers("Spacing", {8 * style.unit, 8 * style.unit});
  grid.children = {item.Bytes()};
  WickNode scroll = Box("ScrollContainer", "sc_hints", {grid.Bytes()});
  // An Enum property takes the number and the name of the same value, and the two have to agree:
  // Direction is 0 with "Horizontal" and 1 with "Vertical" throughout.
  scroll.properties.Enum("Direction", 1, "Vertical");
  // The section title and the button row stay outside the scroll container, so they don't move
  // with the hints. The buttons need 140 + 220 + 140 = 500 units of width, plus the row's spacing.
  return Page(style, "mc_help",
              {Label(style, "txt_section_title", "", 36).Bytes(), scroll.Bytes(),
               Row("mc_section_buttons",
                   {Button(style, "btn_prev_section", "<").Bytes(),
                    Button(style, "btn_play_tutorial", "$STR_MENU_OPTIONS_REPLAY_TUTORIAL", 220).Bytes(),
                    Button(style, "btn_next_section", ">").Bytes()},
                   40 * style.unit)
                   .Bytes()});
}

WickNode AboutPage(const OptionsLayoutStyle& style) {
  WickNode text("TextArea", "item_template");
  text.properties.Numbers("MinSize", {0, 400 * style.unit}).Numbers("StretchFactor", {0});
  if (!style.textStyle.empty()) text.properties.Path("TextStyle", style.textStyle);
  // This spring has a stretch of 0 and a minimum of 10 units, which makes it a fixed gap above the
  // text rather than one that grows.
  WickNode spacer("VerticalSpring", "spacer");
  spacer.properties.Numbers("MinSize", {0, 10 * style.unit}).Numbers("StretchFactor", {0});
  WickNode scroll = Box("ScrollContainer", "scroll", {spacer.Bytes(), text.Bytes()});
  scroll.properties.Enum("Direction", 1, "Vertical");
  return Page(style, "mc_about",
              {scroll.Bytes(),
               Row("mc_about_buttons", {Button(style, "btn_my_choice", "$STR_MY_CHOICE", 200).Bytes()}, 40 * style.unit)
                   .Bytes()});
}

WickNode OptionsScene(const OptionsLayoutStyle& style, const std::string& name, bool inGame,
                      const std::string& topBar) {
  // Tabs and pages are picked by the same flag. In the game there are two of each, sound and help;
  // otherwise six tabs stand over four pages, since account deletion and erasing the save are
  // buttons without a page here.
  std::vector<std::string> tabs;
  // Adds a button at the end of the row, so the order of the calls is the order on screen. At 150
  // units the tabs are slightly wider than the default.
  const auto tab = [&](const char* button, const char* text) {
    tabs.push_back(Button(style, button, text, 150).Bytes());
  };
  tab("btn_sound", "$STR_MENU_OPTIONS_SOUND");
  if (!inGame) tab("btn_language", "$STR_MENU_OPTIONS_LANGUAGE");
  tab("btn_help", "$STR_MENU_OPTIONS_HELP");
  if (!inGame) {
    tab("btn_about", "$STR_MENU_OPTIONS_ABOUT");
    tab("btn_account_deletion", "$STR_MENU_OPTIONS_ACCOUNT_DELETION");
    tab("btn_erase_save", "$STR_MENU_OPTIONS_RESET");
  }
  // The pages follow the order of their tabs, so a new page belongs at the matching place in both
  // lists.
  std::vector<std::string> pages = {SoundPage(style).Bytes()};
  if (!inGame) pages.push_back(LanguagePage(style).Bytes());
  pages.push_back(HelpPage(style).Bytes());
  if (!inGame) pages.push_back(AboutPage(style).Bytes());
  WickNode content = Box("VerticalContainer", "mc_content",
                         {Row("mc_tab_buttons", tabs, 40 * style.unit).Bytes(),
                          Box("StackContainer", "tab_data", std::move(pages)).Bytes()});
  content.properties.Numbers("Spacing", {0, 8 * style.unit});
  // The link buttons appear in both variants of the scene and lie outside mc_content, below the
  // tabs and pages.
  WickNode links = Row("mc_buttons",
                       {Button(style, "btn_cc", "$STR_MENU_OPTIONS_CUSTOMER_CARE").Bytes(),
                        Button(style, "btn_pp", "$STR_MENU_OPTIONS_PRIVACY").Bytes(),
                        Button(style, "btn_tou", "$STR_MENU_OPTIONS_TERMS").Bytes(),
                        Button(style, "btn_cp", "$STR_MENU_OPTIONS_COOKIES").Bytes()},
                       40 * style.unit);
  // The top gap is passed on without being multiplied by the unit, unlike the sizes around it.
  const WickNode gap = Gap("VerticalSpring", "top_gap", style.topGap);
  WickNode column = Box("VerticalContainer", "column", {gap.Bytes(), content.Bytes(), links.Bytes()});
  column.properties.Numbers("Spacing", {0, 4 * style.unit});
  WickNode scene("StackContainer", name);
  scene.children.push_back(column.Bytes());
  // The bar is a node that the caller has already serialised. It becomes a second child of the
  // stack, after the column; an empty string leaves it out.
  if (!topBar.empty()) scene.children.push_back(topBar);
  return scene;
}

}  // namespace

std::vector<std::string> OptionsNodes(const OptionsLayoutStyle& style, const std::string& topBar) {
  // One file holds both variants as separate root nodes, told apart by their names, with the same
  // top bar in each.
  return {OptionsScene(style, "main", false, topBar).Bytes(), OptionsScene(style, "ingame", true, topBar).Bytes()};
}

std::string OptionsFile(const OptionsLayoutStyle& style, const std::string& topBar) {
  return WickFile(OptionsNodes(style, topBar), "options");
}

std::string ConnectPanelFile(const OptionsLayoutStyle& style, const std::string& topBar) {
  // Each button has a row of its own, and the springs at both ends enclose the group. A row height
  // of 44 units gives a spacing of 0.15 x 44 = 6.6 units between the button and its side springs.
  WickNode buttons =
      Box("VerticalContainer", "buttons",
          {Spring("VerticalSpring", "top").Bytes(),
           Row("forum_row", {Button(style, "btn_forum", "$STR_VANTOREL_CONNECT_FORUM", 260).Bytes()}, 44 * style.unit)
               .Bytes(),
           Row("care_row", {Button(style, "btn_customer_care", "$STR_VANTOREL_CONNECT_CUSTOMER_CARE", 260).Bytes()},
               44 * style.unit)
               .Bytes(),
           Row("games_row", {Button(style, "btn_more_games", "$STR_VANTOREL_CONNECT_MORE_GAMES", 260).Bytes()},
               44 * style.unit)
               .Bytes(),
           Spring("VerticalSpring", "bottom").Bytes()});
  buttons.properties.Numbers("Spacing", {0, 10 * style.unit});
  const WickNode gap = Gap("VerticalSpring", "top_gap", style.topGap);
  // The panel has a single scene, named "default", put together like the options scenes: the gap
  // and content in a column, then the optional bar on top of the stack's list.
  WickNode scene("StackContainer", "default");
  scene.children.push_back(Box("VerticalContainer", "column", {gap.Bytes(), buttons.Bytes()}).Bytes());
  if (!topBar.empty()) scene.children.push_back(topBar);
  return WickFile({scene.Bytes()}, "vt_connect");
}

}  // namespace testkit
