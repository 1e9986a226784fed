#pragma once
// Writes the options screen's layouts and the connect panel's for tests and the demo data.
//   "options": "main" and "ingame". Each scene (a stack) holds a column and, over it, the top bar
//   node given (none when empty); the column has "mc_content" with the tab row "mc_tab_buttons" (the menu's six buttons
//   "btn_sound", "btn_language", "btn_help", "btn_about", "btn_account_deletion",
//   "btn_erase_save"; the in-game scene "btn_sound" and "btn_help") and the pages in "tab_data":
//   "mc_sound" ("mc_sfx" and "mc_bgm", each a caption and its "slider"), "mc_help"
//   ("txt_section_title", the scroll "sc_hints" with the grid "gc_hints" holding the item
//   template "item" ("title" with "title_label", "hint"), and "btn_prev_section",
//   "btn_play_tutorial", "btn_next_section"), and in the menu "mc_language" (the button per
//   language code in "mc_languages") and "mc_about" (the scroll "scroll" with "spacer" and the
//   text template "item_template", and "btn_my_choice"); then the link row "mc_buttons" ("btn_cc",
//   "btn_pp", "btn_tou", "btn_cp").
//   "vt_connect": "default": a column with "buttons" ("btn_forum",
//   "btn_customer_care" and "btn_more_games") under the top bar node given.
#include <string>
#include <vector>

namespace testkit {

struct OptionsLayoutStyle {
  // Text style path of every label and text area ("widgets/..."); empty: the GUI's default style.
  std::string textStyle;
  // Sprite paths of the panels, the buttons' faces and the sliders' parts; an empty one draws a
  // flat colour (or, for a slider, nothing).
  std::string panelSprite;
  std::string buttonSprite;
  std::string buttonPressedSprite;
  std::string sliderTrackSprite;
  std::string sliderKnobSprite;
  std::string sliderFillSprite;
  double panelColour[4] = {0.1, 0.1, 0.2, 0.85};
  double buttonColour[4] = {0.2, 0.4, 0.9, 1};
  // The layout unit of the fixed sizes: 1 for a screen of about 1000 units across.
  double unit = 1;
  // Layout units left free above the content (where a top bar shows).
  double topGap = 0;
};

std::string OptionsFile(const OptionsLayoutStyle& style, const std::string& topBar = {});
// The scenes "main" and "ingame" of "options", for a file that adds layouts of its own to them.
std::vector<std::string> OptionsNodes(const OptionsLayoutStyle& style, const std::string& topBar = {});
std::string ConnectPanelFile(const OptionsLayoutStyle& style, const std::string& topBar = {});

}  // namespace testkit
