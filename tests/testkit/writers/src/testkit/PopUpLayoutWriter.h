#pragma once
// Writes the pop-up layouts of the game's GUI files, for tests and the demo data:
//   "popups":         generic_message, consent_notice, consent_preferences ("btn_choice_0" to
//                     "btn_choice_11", "btn_agree_all", "btn_disagree_all"), generic_confirmation,
//                     generic_waiting_dismiss,
//                     pop_up_container, notification_achievement and
//                     recommended_character ("hc_list", "btn_change", "btn_play"), gift,
//                     nvs_optional and nvs_upgrade, and the privacy notice coppa;
//   "cloud_save":     cc_popup and conflict_popup_big ("main_body" with "body_remote" and
//                     "body_local", each with the six labels and "btn_accept");
//   "tutorial_popup": tutorial_ingame_hint, tutorial_ingame_booster_hint and the explanation pop-ups;
//   "tutorial":       the team screen's tap hints.
// Every pop-up covers the screen with its "bg_blocker" sensor and centres a panel of panelWidth x
// panelHeight layout units holding the widgets the pop-ups bind by name ("caption", "message",
// "mov_image", "btn_accept" and "btn_close" with "txt_label" and "txt_label2" in their "default",
// "pressed" and "disabled" visuals, "btn_dismiss", "body" with its six labels, "btn_optional" and
// "btn_mandatory", "lbl_tutorial_hint", "tap_sensor", "mc_tap_hint"). The look comes from the
// style: a sprite behind the panel and the buttons, or else a flat colour; the labels' text style.
#include <string>
#include <vector>

namespace testkit {

struct PopUpLayoutStyle {
  // Text style path of every label ("widgets/..."); empty: the GUI's default style.
  std::string textStyle;
  // Sprite paths of the panel and of the buttons' faces; an empty one draws a flat colour instead.
  std::string panelSprite;
  std::string buttonSprite;
  std::string buttonPressedSprite;
  // RGBA of the flat panel and buttons.
  double panelColour[4] = {1, 1, 1, 1};
  double buttonColour[4] = {0.2, 0.4, 0.9, 1};
  double panelWidth = 400, panelHeight = 300;
  // The layout unit of the fixed sizes (labels, buttons, the message): 1 for a screen of about
  // 1000 units across, smaller for a smaller one.
  double unit = 1;
  // The message's and the revive hint's font height in percent of the screen's height, their text
  // centred (0: the text area's own height and alignment).
  double textAreaFontHeight = 0;
  // Layout units between the revive offer's buttons (0: none).
  double buttonSpacing = 0;
};

// The nodes of "popups" with the privacy notice.
std::string PopUpsFile(const PopUpLayoutStyle& style);
// The nodes of "popups" without the privacy notice, for a file that adds layouts of its own to them.
std::vector<std::string> PopUpNodes(const PopUpLayoutStyle& style);
// The privacy notice ("coppa"): the caption, the four links "btn_privacy_policy",
// "btn_terms_of_use", "btn_license" and "btn_cookies" in two rows, and "btn_accept".
std::string PrivacyNoticeNode(const PopUpLayoutStyle& style);
std::string CloudSaveFile(const PopUpLayoutStyle& style);

// The mission information pop-up's layouts.
struct MissionInfoLayout {
  PopUpLayoutStyle style;
  // How many objective containers ("objective_%d") the scene has.
  int objectives = 3;
  // Sprites of the goal item's icon movies in the goal row's icon order ("icon_distance" ...
  // "icon_perfect_boss"); missing ones show nothing.
  std::vector<std::string> goalIcons;
  // Text style of the description (empty: the style's).
  std::string descriptionStyle;
  // The description's font height in percent of the screen's height (0: the text area's own).
  double descriptionFontHeight = 0;
  // Sprites of the level-kind marks, of a goal's star and completed marks, of the hint's icon.
  std::string markSprite, starSprite, completedSprite, hintSprite;
};
// "mission_info": "default" and "info" (the same without "btn_play"). Each holds "mc_content" with
// "txt_caption", "txt_location", "mc_level_info" ("txt_level_name", the kind marks "m_finite",
// "m_infinite", "m_looped", "m_boss" in "mc_level_type", their texts in "mc_txt_level_type",
// "txt_laps"), "txt_level_description", "mc_objectives" with the objective containers, each holding
// a goal item ("ref_item": "mc_index" with "txt_index", "bg_star", "bg_completed", the line
// "mc_objective" with its seven labels and eight icon movies), and "mc_character_type" ("mc_icon"
// and "mc_type" with their movie "m1", "txt_hint"); below it "btn_play" and "btn_close".
std::string MissionInfoFile(const MissionInfoLayout& layout);
// A tutorial layout's name and the text it shows (a "$" key or plain text).
struct TutorialText {
  std::string name;
  std::string text;
};
// "tutorial_popup": the two in-run hints, the explanation pop-ups "tutorial_popup" and
// "tutorial_popup_big" (on a panel: "title_lbl", the body's holder "body_cnt" and "ok_btn") and the
// bodies given.
std::string TutorialPopUpFile(const PopUpLayoutStyle& style, const std::vector<TutorialText>& bodies = {});
// An explanation's body: a container of the name holding the text area "txt_body".
std::string TutorialBodyNode(const PopUpLayoutStyle& style, const TutorialText& body);
// A module of bodies only ("tutorial_booster", "tutorial_character").
std::string TutorialBodiesFile(const PopUpLayoutStyle& style, const std::string& module,
                               const std::vector<TutorialText>& bodies);
// "tutorial": the team screen's tap hints, each the hint's text ("lbl_tutorial_hint" on the strip
// "mc_hint") at the top, `topGap` units below the screen's top edge (room for a top bar), over
// "btn_ok", a faceless button over the whole screen.
std::string TutorialTapHintsFile(const PopUpLayoutStyle& style, const std::vector<TutorialText>& hints,
                                 double topGap = 0);
// The tutorial's win pop-up for "popups": "win_game", its title ("caption"), its body ("body" with
// "txt_body") and "btn_ok".
std::string WinGameNode(const PopUpLayoutStyle& style, const std::string& title, const std::string& body);
// "achievements": the achievements screen "default": the grid "gc_achievements" in "main" with one
// card "gc_item" (emblem "m_logo", "m_sparkles", "m_glow", the two titles, the body, the reward
// rows "hc_ltr" and "hc_rtl" in "mc_reward_info", the progress panel "mc_progress" with
// "txt_progress" and the bar's "progress_left" and "progress_right", the claim panel "mc_btn_claim"
// with "btn_claim", the level marks "m_level_normal_<n>" and "m_level_achieved_<n>"), and the
// top bar node given (none when empty). With `topGap` above 0 the cards lie that many units below
// the screen's top edge (under the top bar) and scroll vertically in the rest; with a
// `backdropSprite` a label showing it lies behind everything.
std::string AchievementsFile(const PopUpLayoutStyle& style, const std::string& topBar, double topGap = 0,
                             const std::string& backdropSprite = "");

// The run's pop-up nodes for "popups": "countdown" (the label "label_countdown", in the text style
// given, empty: the GUI's default) and "generic_revive" (the message's widgets, "ring_values",
// "red_container" with "ring_values_red", the column "sc" with its "TextArea", and "btn_accept",
// "btn_close" and "btn_OK").
std::vector<std::string> RunPopUpNodes(const PopUpLayoutStyle& style, const std::string& countdownStyle);
// "cinematic": "controls", the bars "up" and "down" (the sprite, or the flat colour without one;
// stretch 1) around "center" (stretch 8).
std::string CinematicFile(const std::string& barSprite, const double (&barColour)[4]);
// "ingame": the pause menu "pause": "mc_content" with the buttons' row ("btn_resume",
// "btn_options", "btn_retry", "btn_quit") above "mc_level_info" ("default": "txt_level_index",
// "txt_caption", "txt_level_name", "txt_location", "mc_objectives_2", "mc_objectives_3" with three
// goal items "objective_%d"; "tutorial").
// Further scenes of the same module (their bytes) follow the pause menu's.
std::string PauseMenuFile(const PopUpLayoutStyle& style, const std::vector<std::string>& moreScenes = {});

// The character reveal pop-up's node for "popups": "character_reveal", the message's panel with
// "txt_message", the pictures "prr_character" and "prr_character_fade" (pre-rendered references to
// the frame named, which the image handler fills) and "btn_ok".
std::string CharacterRevealNode(const PopUpLayoutStyle& style, const std::string& frameName);
// "gacha": "reward": "mc_items_1" with "item_0", "mc_items_2" with "item_0" and "item_1", the grid
// "gc_items" with its template "item_0", and "btn_ok". An item holds "mc_types" with the eight
// kind containers ("soft_currency", "hard_currency", "char_card", "buddy_card", "booster",
// "energy", "energy_tle", "bonus_egg_fragment"; each with "m_icon", "txt_lbl", the booster's
// "m_active" and "m_passive", the buddy card's "mc_icon_slot") and "mc_count" with "txt_count".
// kindSprites, in that order, gives the kinds' "m_icon" their movie (an empty entry or a missing
// one: none; the character card and the booster get theirs from the pop-up).
std::string GachaRewardNode(const PopUpLayoutStyle& style, const std::vector<std::string>& kindSprites = {});
// "gacha": "lobby": "mc_tiers" with "mc_tier_good", "mc_tier_great" and "mc_tier_super" (each its
// buy button "btn_tier_<tier>" and "btn_tier_<tier>_info"), "mc_free" with "btn_free",
// "mc_egg_slot" and "mc_text" holding "txt_cooldown", "mc_bonus" with "btn_bonus", "mc_progress"
// and "mc_items" holding "txt_counter", and "mc_back_btn" with "btn_back"; the top bar node given
// (none when empty) as the root's last child.
std::string GachaLobbyNode(const PopUpLayoutStyle& style, const std::string& topBar = {});
// The file "gacha" with "reward", "lobby" and the extra nodes.
std::string GachaFile(const PopUpLayoutStyle& style, const std::vector<std::string>& extraNodes = {});
// "story_dialog": "default": the portraits' places "mc_char1" and "mc_char2" on either side of the
// speech boxes "Left" and "Right" (each "dialogTitle" and "dialogBody" on a panel), under them
// "btn_next" and "mc_skip" with "btn_skip".
std::string StoryDialogFile(const PopUpLayoutStyle& style);

// The result screen's layout.
struct ResultScreenLayout {
  // The panel's and the buttons' look and the labels' style.
  PopUpLayoutStyle style;
  // The star rows' goal item.
  MissionInfoLayout goals;
  // The seconds of the rows' entry sequences ("sc_in") and of the screen's own eleven.
  double entrySeconds = 0.25;
  // Sprites: a highlighted row's background, the reward rows' icon before the screen sets it, a
  // star held and a star not held (empty: the panel sprite or nothing).
  std::string selectedSprite, ringSprite, starSprite, lockedStarSprite;
  // A sprite behind the whole screen, under the veil (the frame the run left behind may be the
  // win's fade to black); empty: none.
  std::string backdropSprite;
  // A flat colour (RGBA) laid over the whole screen under the panel; alpha 0: none.
  double veilColour[4] = {0, 0, 0, 0};
  // The tallest a result or reward row grows, in layout units (its figures fill its height); 0: no
  // limit.
  double rowMaxHeight = 0;
};
// "result_screen": the screen "default": the eleven sequence containers ("sc_bg",
// "sc_congratulations_bg", "sc_congratulations", "sc_congratulations_1" to "_3",
// "sc_congratulations_1_1", "sc_congratulations_2_1", "sc_main", "seq_in_buttons", "seq_in_goals");
// "mc_title" with "txt_title"; "mc_results" with the rows "mc_item_0" to "mc_item_2"; "mc_rewards"
// with the rows "mc_item_0" and "mc_item_1" and the bonus caption "mc_title_1"; "mc_goals" with
// "mc_objectives_2" and "mc_objectives_3" (its rows "mc_item_0" to "mc_item_2", each a goal item,
// "mc_star" and "mc_star_locked"); "mc_buttons" with "btn_retry" and "btn_next". A row holds
// "sc_in", "sc_idle" and "mc_content" ("mc_bg_selected", "mc_icon" (with the movie "icon" in a
// reward row), "mc_txt" with "txt_value" and "txt_value_selected", or "txt_value_white",
// "txt_value_orange" and "txt_value_red" in a reward row).
std::string ResultScreenFile(const ResultScreenLayout& layout);

}  // namespace testkit
