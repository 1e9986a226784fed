#pragma once
// Writes the team screen's layout "team_profile/default" for tests and the demo data: every widget
// the screen binds by name, and the paths the tutorial's tap hints press. Under the scene's root
// "default":
//   "main" holding the content "mc_content", a stack whose panels each cover it and keep to their
//   place by springs and gaps inside them: at the left the boosters' column ("mc_boosters_btn_bg"
//   with "mc_bg", "txt_lbl_boosters" and "mc_deco"; "mc_boosters_btn" with
//   "mc_btn/arc/btn_boosters"; "mc_boosters_tab" with "mc_tab/arc" holding "btn_close" and
//   "mc_items/sc1/gc_booster_items", the grid holding one card template "item_0"),
//   the mirrored buddies' column at the right, and the team "mc_team" in the middle (its six arc
//   sequences and the arc "arc_team": the carousel "mc_char_select" with "mc_prev_char",
//   "mc_next_char" and the cover flow "cf_current_char" holding "char_0" with its "mc_char"; the row
//   "arc" with "mc_char_info_btn/arc/mc1" (the description "mc_char_desc", whose
//   "arc_badge/mc_team_type" holds "btn_char_info", beside "mc_char_ability_desc") and the level-up
//   panel "mc_char_data" ("arc/ref_lvl_bar/tc_level_up/button/mc_lvl_up_btn/btn_level_up"); three
//   booster slots in "mc_slots_boosters", two buddy slots in "mc_slots_buddies"; the hint
//   "mc_hint_3");
//   the information panels "mc_booster_info_popup" ("hc/mc_content", its buy button at
//   "sc1/arc/vc_buy/mc_buy/btn_buy") and "mc_buddy_info_popup" (its equip button at
//   "hc/mc_content/mc_equip/btn_equip"), "mc_info_btn" with "btn_mission_info", "btn_play", the
//   "blockers" and any further nodes given (a top bar). Every panel has its "seq_in" and "seq_out";
//   tabs fade in and out.
#include <string>
#include <vector>

namespace testkit {

struct TeamProfileLayoutStyle {
  // Text style path of every label ("widgets/..."); empty: the GUI's default style.
  std::string textStyle;
  // The character's ability text's font height in percent of the screen's height (0: the text
  // area's own).
  double textAreaFontHeight = 0;
  // Sprite paths: panels, buttons (default and pressed faces), the card face, the slots' frame.
  std::string panelSprite;
  std::string buttonSprite;
  std::string buttonPressedSprite;
  std::string cardSprite;
  // A sprite behind the whole screen (the screen draws no world behind itself); empty: none.
  std::string backdropSprite;
  // Sprite paths of the marks: locked, add, selected, the booster activation marks.
  std::string lockedSprite;
  std::string addSprite;
  std::string selectedSprite;
  std::string activeSprite;
  std::string passiveSprite;
  // The layout unit of the fixed sizes: 1 for a screen of about 1000 units across.
  double unit = 1;
  // The play button's place: 0 keeps it at the end of the bottom row; above 0 it moves to
  // "mc_play_btn", a direct child of the scene (where the tutorial's tap hint looks for it), at
  // the right edge of a strip of this percentage of the screen's height at its bottom.
  double playStripPercent = 0;
  // The gap above the content, in layout units: room for the top bar given among the further nodes.
  double topGap = 40;
  // The carousel's margins in percent of its size on every side (0: none). The centred card grows
  // by the main scale over the items' height; margins keep it inside the carousel's row.
  double carouselMarginPercent = 0;
  // The duration of every slide, in seconds.
  double slideSeconds = 0.25;
};

// The nodes of the file: the scene "default" and the further nodes given as its last children.
std::string TeamProfileFile(const TeamProfileLayoutStyle& style, const std::vector<std::string>& extraChildren = {});

}  // namespace testkit
