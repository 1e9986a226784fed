/*
 * Composes widget trees for pop-ups and a few whole screens from WickNode objects and returns them
 * as serialised strings. A tree is built from the inside out: Bytes() turns a child into a string
 * that is stored in its parent's children, so a node must be finished before it is added, and
 * later edits to it do not reach the parent. Private helpers make labels, buttons, rows and the
 * centred panel; the public functions return node bytes or pass a list of them to WickFile with a
 * module name. Style and layout structs carry sizes, sprites and fonts down the calls, and nothing
 * is kept between calls. Many widget names repeat within a file, so a name alone does not identify
 * a widget without its parent.
 */
#include "testkit/PopUpLayoutWriter.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "testkit/LayoutNodes.h"
#include "testkit/WickWriter.h"

namespace testkit {

namespace {

using layout::Face;
using layout::Spring;

// The height goes on unscaled beside the unit, whereas a MinSize such as the button's is
// multiplied by the unit on the spot. Heights given to this helper are therefore plain numbers
// such as 30.
WickNode Label(const PopUpLayoutStyle& style, const std::string& name, const std::string& text, double height) {
  return layout::Label(style.unit, style.textStyle, name, text, height);
}

// A state visual of a button: its face under the two labels.
WickNode Visual(const PopUpLayoutStyle& style, const std::string& name, const std::string& sprite,
                const std::string& text) {
  // The second label is written even though its text is empty, so that each visual has a widget of
  // that name to fill.
  WickNode labels("HorizontalContainer", "labels");
  labels.children = {Label(style, "txt_label", text, 30).Bytes(), Label(style, "txt_label2", "", 30).Bytes()};
  // A price or a count in the second label stands apart from the first ("Yes" and "100").
  labels.properties.Numbers("Spacing", {8 * style.unit});
  WickNode visual("StackContainer", name);
  visual.children = {Face("face", sprite, style.buttonColour).Bytes(), labels.Bytes()};
  return visual;
}

// Builds a button from three visuals that carry the same text under the same label names, so a
// text changed later has to be set in each of them. The disabled state reuses the default sprite;
// the pressed one has its own. A caller that gives no text gets "OK". With a unit of 2 the minimum
// size is 240 by 80.
WickNode Button(const PopUpLayoutStyle& style, const std::string& name, const std::string& text = "OK") {
  WickNode button("ButtonContainer", name);
  button.properties.Numbers("MinSize", {120 * style.unit, 40 * style.unit}).Numbers("StretchFactor", {0});
  button.children = {Visual(style, "default", style.buttonSprite, text).Bytes(),
                     Visual(style, "pressed", style.buttonPressedSprite, text).Bytes(),
                     Visual(style, "disabled", style.buttonSprite, text).Bytes()};
  return button;
}

// Centres its items by putting a spring at either end. The springs take the row's name with
// "_left" and "_right", so rows with different names have different springs. The items are already
// serialised and keep their order; an empty list gives a row of two springs. The zero
// StretchFactor belongs to the row itself, not to its items.
WickNode Row(const std::string& name, const std::vector<std::string>& items) {
  WickNode row("HorizontalContainer", name);
  row.properties.Numbers("StretchFactor", {0});
  row.children.push_back(Spring("HorizontalSpring", name + "_left").Bytes());
  for (const std::string& item : items) row.children.push_back(item);
  row.children.push_back(Spring("HorizontalSpring", name + "_right").Bytes());
  return row;
}

// The whole-screen pop-up: the blocker under a centred panel whose column holds the content.
WickNode PopUp(const PopUpLayoutStyle& style, const std::string& name, const std::vector<std::string>& content,
               bool blocker = true) {
  // The content lands in this column, and the path down to it from the root is "frame", "middle",
  // "panel", "content". Changing the nesting moves the content of each pop-up made through this
  // function.
  WickNode column("VerticalContainer", "content");
  column.children = content;
  WickNode panel("StackContainer", "panel");
  // The panel's size is written as given, without the factor that button sizes get. A caller that
  // changes the unit has to change panelWidth and panelHeight too if the proportions are to hold.
  panel.properties.Numbers("MinSize", {style.panelWidth, style.panelHeight}).Numbers("StretchFactor", {0});
  panel.children = {Face("panel_face", style.panelSprite, style.panelColour).Bytes(), column.Bytes()};
  // Two pairs of springs centre the panel: Row adds the left and right ones, and the frame's "top"
  // and "bottom" do the same vertically.
  WickNode middle = Row("middle", {panel.Bytes()});
  WickNode frame("VerticalContainer", "frame");
  frame.children = {Spring("VerticalSpring", "top").Bytes(), middle.Bytes(),
                    Spring("VerticalSpring", "bottom").Bytes()};
  WickNode root("StackContainer", name);
  // The blocker has to be the first child, because later children of the stack lie over it.
  // Without it the root holds the frame alone.
  if (blocker) root.children.push_back(WickNode("Sensor", "bg_blocker").Bytes());
  root.children.push_back(frame.Bytes());
  return root;
}

// Returns four serialised widgets in a fixed order: caption, message, image row and, last, the row
// of buttons. UpdateLayout and RunPopUpNodes rely on this: they pass no buttons and drop the last
// entry to put a row of their own in its place. A widget added after the buttons would make them
// drop the wrong one.
std::vector<std::string> MessageContent(const PopUpLayoutStyle& style, const std::vector<std::string>& buttons) {
  WickNode message("TextArea", "message");
  message.properties.Numbers("MinSize", {0, 80 * style.unit}).Numbers("StretchFactor", {1});
  if (!style.textStyle.empty()) message.properties.Path("TextStyle", style.textStyle);
  // The font height also switches the centring: with zero or less neither property is written, so
  // the alignment is left out as well.
  if (style.textAreaFontHeight > 0)
    message.properties.Numbers("FontHeightFactor", {style.textAreaFontHeight}).Enum("Alignment", 24, "Center");
  return {Label(style, "caption", "", 40).Bytes(), message.Bytes(),
          Row("image_row", {Label(style, "mov_image", "", 20).Bytes()}).Bytes(), Row("buttons", buttons).Bytes()};
}

// The gift pop-up ("gift"): the two titles, the reset page's body in "mc_reset", the gift page's
// body and its entries ("ItemContainer" with the templates "gift_label" and "gift_icon") in
// "mc_all", and the accept button.
WickNode GiftLayout(const PopUpLayoutStyle& style) {
  // Both titles and both bodies are put into the one pop-up, and nothing here hides any of them.
  // The code that shows the pop-up has to choose between "mc_reset" and "mc_all".
  WickNode reset("VerticalContainer", "mc_reset");
  reset.children = {Label(style, "gift_body_reset", "", 30).Bytes()};
  WickNode icon("Movie", "gift_icon");
  icon.properties.Numbers("MinSize", {30 * style.unit, 30 * style.unit}).Numbers("StretchFactor", {0});
  // The label and the icon are direct children of this container. The Row around it centres the
  // container as a whole, not the single entries.
  WickNode items("HorizontalContainer", "ItemContainer");
  items.properties.Numbers("MinSize", {0, 40 * style.unit}).Numbers("StretchFactor", {0});
  items.children = {Label(style, "gift_label", "", 30).Bytes(), icon.Bytes()};
  WickNode all("VerticalContainer", "mc_all");
  all.children = {Label(style, "gift_body", "", 30).Bytes(), Row("items", {items.Bytes()}).Bytes()};
  return PopUp(style, "gift",
               {Label(style, "gift_title", "$STR_STANDARD_GIFT_TITLE", 40).Bytes(),
                Label(style, "reset_title", "$STR_GIFT_POP_UP_RESET_TITLE", 40).Bytes(), reset.Bytes(), all.Bytes(),
                Row("buttons", {Button(style, "btn_accept").Bytes()}).Bytes()});
}

// The game-update pop-ups ("nvs_optional" with its no button, "nvs_upgrade" without): the message's
// widgets, the options row ("hs_before_options", "mc_options" with "btn_options") and the
// need-connection notice ("sc_need_connection" with "txt_need_connection"); the springs
// "hs_upgrade_left" and "hs_upgrade_right" frame the buttons.
WickNode UpdateLayout(const PopUpLayoutStyle& style, const std::string& name, bool optional) {
  std::vector<std::string> content = MessageContent(style, {});
  // Drops the empty row of buttons that MessageContent puts last. This has to happen before
  // anything is appended, since pop_back takes whatever stands at the end.
  content.pop_back();
  // Written out instead of made with Row, which would name the springs "buttons_left" and
  // "buttons_right". Apart from those names the shape is the same.
  WickNode buttons("HorizontalContainer", "buttons");
  buttons.properties.Numbers("StretchFactor", {0});
  buttons.children.push_back(Spring("HorizontalSpring", "hs_upgrade_left").Bytes());
  buttons.children.push_back(Button(style, "btn_accept").Bytes());
  if (optional) buttons.children.push_back(Button(style, "btn_close").Bytes());
  buttons.children.push_back(Spring("HorizontalSpring", "hs_upgrade_right").Bytes());
  content.push_back(buttons.Bytes());
  WickNode options("StackContainer", "mc_options");
  options.properties.Numbers("StretchFactor", {1});
  options.children = {Button(style, "btn_options").Bytes()};
  // There is a spring on the left and none on the right, so this row is not centred as one made by
  // Row would be.
  WickNode optionsRow("HorizontalContainer", "options_row");
  optionsRow.properties.Numbers("StretchFactor", {0});
  optionsRow.children = {Spring("HorizontalSpring", "hs_before_options").Bytes(), options.Bytes()};
  content.push_back(optionsRow.Bytes());
  WickNode notice("SequenceContainer", "sc_need_connection");
  notice.properties.Numbers("StretchFactor", {1});
  notice.children = {Label(style, "txt_need_connection", "", 24).Bytes()};
  content.push_back(Row("notice_row", {notice.Bytes()}).Bytes());
  return PopUp(style, name, content);
}

// One side of the cloud-save conflict: its six labels and its button.
WickNode ConflictSide(const PopUpLayoutStyle& style, const std::string& name) {
  // Both sides use the same names for their labels and their button, so a lookup has to start at
  // "body_remote" or "body_local" to reach the right one.
  WickNode side("VerticalContainer", name);
  for (const char* label : {"lbl_from", "lbl_playtime", "lbl_stars", "lbl_rings", "lbl_team", "lbl_buddy"})
    side.children.push_back(Label(style, label, "", 20).Bytes());
  side.children.push_back(Row("answer", {Button(style, "btn_accept").Bytes()}).Bytes());
  return side;
}

// A movie of the layout's unit size showing a sprite (none when empty).
WickNode Icon(const PopUpLayoutStyle& style, const std::string& name, const std::string& sprite, double size) {
  // The size counts in units and serves for width and height alike: 24 with a unit of 2 gives 48
  // by 48. It is written even when the sprite is empty, so a movie without a picture still claims
  // its place.
  WickNode movie("Movie", name);
  movie.properties.Numbers("MinSize", {size * style.unit, size * style.unit}).Numbers("StretchFactor", {0});
  if (!sprite.empty()) movie.properties.Path("Movie", sprite);
  return movie;
}

// Makes a container with a stretch of 0 unless the caller says otherwise. The children are taken
// by value and moved into the node; a caller that passes its list with std::move, as GoalItem
// does, must not use it afterwards.
WickNode Box(const char* type, const std::string& name, std::vector<std::string> children, double stretch = 0) {
  WickNode node(type, name);
  node.properties.Numbers("StretchFactor", {stretch});
  node.children = std::move(children);
  return node;
}

// A goal row's item: its index, its two star marks and the objective line's labels and icons.
WickNode GoalItem(const MissionInfoLayout& layout) {
  const PopUpLayoutStyle& style = layout.style;
  static const char* const kIcons[] = {"icon_distance", "icon_ring",  "icon_enemy",       "icon_finish",
                                       "icon_boss",     "icon_timer", "icon_perfect_run", "icon_perfect_boss"};
  // The line holds the pieces of all objective kinds at once: seven labels followed by eight
  // icons, fifteen children in this order. Which of them are seen is not decided here.
  std::vector<std::string> line;
  const std::pair<const char*, const char*> labels[] = {{"Goal", ""},
                                                        {"value", ""},
                                                        {"meter", "m"},
                                                        {"goal for", "$STR_GOAL_FOR"},
                                                        {"goal time", ""},
                                                        {"goal seconds", "$STR_GOAL_SECONDS"},
                                                        {"goal using", "$STR_GOAL_USING"}};
  for (const auto& [name, text] : labels) line.push_back(Label(style, name, text, 24).Bytes());
  for (std::size_t i = 0; i < std::size(kIcons); ++i) {
    // Sprites are matched to kIcons by position, so reordering kIcons means reordering the
    // callers' lists. A short list is allowed: with three sprites, "icon_distance", "icon_ring"
    // and "icon_enemy" get theirs and the other five become movies without a picture. Entries past
    // the eighth are ignored.
    const std::string sprite = i < layout.goalIcons.size() ? layout.goalIcons[i] : std::string();
    line.push_back(Icon(style, kIcons[i], sprite, 24).Bytes());
  }
  WickNode objective = Box("ScrollContainer", "mc_objective", std::move(line), 1);
  // The item takes the width its row leaves, so that the objective line has room beside the marks.
  return Box("HorizontalContainer", "ref_item",
             {Box("StackContainer", "mc_index", {Label(style, "txt_index", "", 24).Bytes()}).Bytes(),
              Icon(style, "bg_star", layout.starSprite, 24).Bytes(),
              Icon(style, "bg_completed", layout.completedSprite, 24).Bytes(), objective.Bytes()},
             1);
}

// One variant of "mission_info": the panel "mc_content" (captions, location, the level line with its
// kind marks, the description, the objective containers and the hint line) over the buttons.
WickNode MissionInfoVariant(const MissionInfoLayout& layout, const std::string& name, bool play) {
  const PopUpLayoutStyle& style = layout.style;
  // The four marks share one sprite, while the four texts further down differ. Each group goes
  // into a stack, so its members lie in the same place and one of them has to be picked by the
  // code that shows the level.
  std::vector<std::string> marks;
  for (const char* mark : {"m_finite", "m_infinite", "m_looped", "m_boss"})
    marks.push_back(Icon(style, mark, layout.markSprite, 24).Bytes());
  std::vector<std::string> kindTexts;
  // The first pair spells out its type because the element type of the list is deduced from it;
  // the bare braces after it are then converted to that type.
  for (const auto& [mark, text] : {std::pair<const char*, const char*>{"txt_finite", "$STR_LEVEL_FINITE"},
                                   {"txt_infinite", "$STR_LEVEL_INFINITE"},
                                   {"txt_looped", "$STR_LEVEL_LOOPED"},
                                   {"txt_boss", "$STR_LEVEL_BOSS"}})
    kindTexts.push_back(Label(style, mark, text, 24).Bytes());
  const WickNode levelInfo =
      Box("HorizontalContainer", "mc_level_info",
          {Label(style, "txt_level_name", "", 30).Bytes(), Box("StackContainer", "mc_level_type", marks).Bytes(),
           Box("StackContainer", "mc_txt_level_type", kindTexts).Bytes(), Label(style, "txt_laps", "", 24).Bytes()});
  WickNode description("TextArea", "txt_level_description");
  description.properties.Numbers("MinSize", {0, 90 * style.unit}).Numbers("StretchFactor", {1});
  // The description may have a style of its own; when that is empty the general text style takes
  // its place. If both are empty, no TextStyle is written.
  const std::string& descriptionStyle = layout.descriptionStyle.empty() ? style.textStyle : layout.descriptionStyle;
  if (!descriptionStyle.empty()) description.properties.Path("TextStyle", descriptionStyle);
  // Zero or less leaves the font height out. Unlike in MessageContent, no alignment comes with it.
  if (layout.descriptionFontHeight > 0)
    description.properties.Numbers("FontHeightFactor", {layout.descriptionFontHeight});
  // Each objective gets its own copy of the same goal item in a stack numbered from 0. A count of
  // 2 gives "objective_0" and "objective_1"; zero or a negative count leaves "mc_objectives"
  // without children.
  std::vector<std::string> objectives;
  for (int i = 0; i < layout.objectives; ++i)
    objectives.push_back(Box("StackContainer", "objective_" + std::to_string(i), {GoalItem(layout).Bytes()}).Bytes());
  const WickNode hint =
      Box("HorizontalContainer", "mc_character_type",
          {Box("MarginContainer", "mc_icon", {Icon(style, "m1", layout.hintSprite, 24).Bytes()}).Bytes(),
           Label(style, "txt_hint", "", 24).Bytes(),
           Box("MarginContainer", "mc_type", {Icon(style, "m1", "", 24).Bytes()}).Bytes()});
  // The content has a stretch of 1 and the row of buttons after it 0, so the content takes the
  // height that the buttons leave.
  const WickNode content =
      Box("VerticalContainer", "mc_content",
          {Label(style, "txt_caption", "", 40).Bytes(), Label(style, "txt_location", "", 24).Bytes(), levelInfo.Bytes(),
           description.Bytes(), Box("VerticalContainer", "mc_objectives", objectives).Bytes(),
           Row("hint_row", {hint.Bytes()}).Bytes()},
          1);
  std::vector<std::string> buttons;
  if (play) buttons.push_back(Button(style, "btn_play", "$STR_PLAY").Bytes());
  buttons.push_back(Button(style, "btn_close", "$STR_MENU_CLOSE").Bytes());
  return PopUp(style, name, {content.Bytes(), Row("buttons", buttons).Bytes()});
}

}  // namespace

// Writes the same panel twice under two root names: "default" has the play button before the close
// button, "info" has the close button alone. A change in MissionInfoVariant reaches both.
std::string MissionInfoFile(const MissionInfoLayout& layout) {
  return WickFile(
      {MissionInfoVariant(layout, "default", true).Bytes(), MissionInfoVariant(layout, "info", false).Bytes()},
      "mission_info");
}

// Returns eleven serialised pop-ups without wrapping them in a file, so that a caller can add
// nodes of its own before calling WickFile, as PopUpsFile does.
std::vector<std::string> PopUpNodes(const PopUpLayoutStyle& style) {
  const WickNode message =
      PopUp(style, "generic_message", MessageContent(style, {Button(style, "btn_accept").Bytes()}));
  const WickNode confirmation =
      PopUp(style, "generic_confirmation",
            MessageContent(style, {Button(style, "btn_accept").Bytes(), Button(style, "btn_close").Bytes()}));
  // This is a plain Button, not the ButtonContainer that the Button helper makes. It has no child
  // visuals, so its looks are given as background paths, and an empty sprite leaves the path out.
  WickNode dismiss("Button", "btn_dismiss");
  dismiss.properties.Numbers("MinSize", {120 * style.unit, 40 * style.unit}).Numbers("StretchFactor", {0});
  if (!style.textStyle.empty()) dismiss.properties.Path("TextStyle", style.textStyle);
  if (!style.buttonSprite.empty()) dismiss.properties.Path("DefaultBackground", style.buttonSprite);
  if (!style.buttonPressedSprite.empty()) dismiss.properties.Path("PressedBackground", style.buttonPressedSprite);
  const WickNode waiting = PopUp(style, "generic_waiting_dismiss",
                                 {Label(style, "caption", "", 40).Bytes(), Row("buttons", {dismiss.Bytes()}).Bytes()});
  // The queue's frame: springs around a horizontal container whose slot takes the entry.
  WickNode slot("StackContainer", "popup_container");
  slot.properties.Numbers("StretchFactor", {0});
  WickNode horizontal("HorizontalContainer", "generic_popup_horizontal_container");
  horizontal.children = {Spring("HorizontalSpring", "generic_popup_left_spring").Bytes(), slot.Bytes(),
                         Spring("HorizontalSpring", "generic_popup_right_spring").Bytes()};
  // This node does not go through PopUp, so it has neither a blocker nor a panel. The slot is
  // empty here, and an entry placed in it has to bring both if it needs them.
  WickNode queued("VerticalContainer", "pop_up_container");
  queued.children = {Spring("VerticalSpring", "generic_popup_top_spring").Bytes(), horizontal.Bytes(),
                     Spring("VerticalSpring", "generic_popup_bottom_spring").Bytes()};
  // Another node made without PopUp: a strip of the panel's width and 80 units high, its face
  // under a line with the icon and two texts. It has no springs around it, so nothing in this tree
  // centres it.
  WickNode achievement("StackContainer", "notification_achievement");
  achievement.properties.Numbers("MinSize", {style.panelWidth, 80 * style.unit}).Numbers("StretchFactor", {0});
  WickNode texts("VerticalContainer", "texts");
  texts.children = {Label(style, "caption", "", 30).Bytes(), Label(style, "txt_description", "", 24).Bytes()};
  WickNode line("HorizontalContainer", "line");
  line.children = {Label(style, "icon", "", 60).Bytes(), texts.Bytes()};
  achievement.children = {Face("panel_face", style.panelSprite, style.panelColour).Bytes(), line.Bytes()};
  // The recommended characters: one child per character in id order, a spring before each but the
  // first ("hs" and the id of the character after it).
  static const char* const kCharacters[] = {"Vexil",   "Brusk",  "Gorran", "Lissik", "Pennit",
                                            "Grumbar", "Umbrax", "Cressa", "Torvek"};
  WickNode list("HorizontalContainer", "hc_list");
  list.properties.Numbers("StretchFactor", {0});
  // The position in kCharacters is the character's id, and the bound has to match the number of
  // names there. Springs and labels alternate, so the character with id n is child 2n: id 0 is
  // child 0, "hs1" is child 1 and id 1 is child 2. That makes 9 labels and 8 springs, 17 children
  // in all.
  for (int id = 0; id < 9; ++id) {
    if (id > 0) list.children.push_back(Spring("HorizontalSpring", "hs" + std::to_string(id)).Bytes());
    list.children.push_back(Label(style, kCharacters[id], kCharacters[id], 30).Bytes());
  }
  const WickNode recommended =
      PopUp(style, "recommended_character",
            {Label(style, "caption", "", 40).Bytes(), list.Bytes(),
             Row("buttons", {Button(style, "btn_change").Bytes(), Button(style, "btn_play").Bytes()}).Bytes()});
  // The consent service's notice (agree, disagree, choose) and its preferences: twelve toggles in
  // rows of three (the catalogue's purposes and vendors take the first ones), then save, agree to
  // all and disagree to all.
  const WickNode consentNotice =
      PopUp(style, "consent_notice",
            MessageContent(style, {Button(style, "btn_accept").Bytes(), Button(style, "btn_close").Bytes(),
                                   Button(style, "btn_more").Bytes()}));
  std::vector<std::string> consentRows = {Label(style, "caption", "", 40).Bytes()};
  for (int row = 0; row < 4; ++row) {
    std::vector<std::string> toggles;
    // Numbers the toggles across the rows: row 2, column 1 gives "btn_choice_7", and the last is 3
    // * 3 + 2 = 11. The factor 3 has to stay equal to this loop's bound, or names would repeat or
    // leave gaps.
    for (int column = 0; column < 3; ++column)
      toggles.push_back(Button(style, "btn_choice_" + std::to_string(row * 3 + column)).Bytes());
    consentRows.push_back(Row("choices_" + std::to_string(row), toggles).Bytes());
  }
  consentRows.push_back(Row("buttons", {Button(style, "btn_accept").Bytes(), Button(style, "btn_agree_all").Bytes(),
                                        Button(style, "btn_disagree_all").Bytes()})
                            .Bytes());
  const WickNode consentPreferences = PopUp(style, "consent_preferences", consentRows);
  return {message.Bytes(),
          consentNotice.Bytes(),
          consentPreferences.Bytes(),
          confirmation.Bytes(),
          waiting.Bytes(),
          queued.Bytes(),
          achievement.Bytes(),
          recommended.Bytes(),
          GiftLayout(style).Bytes(),
          UpdateLayout(style, "nvs_optional", true).Bytes(),
          UpdateLayout(style, "nvs_upgrade", false).Bytes()};
}

// Builds the "coppa" pop-up as a single node. PopUpNodes does not include it, so a file made from
// that list has to add it separately. The four links stand in two rows whose names differ, so that
// the springs named after them differ too.
std::string PrivacyNoticeNode(const PopUpLayoutStyle& style) {
  const WickNode notice = PopUp(
      style, "coppa",
      {Label(style, "caption", "", 40).Bytes(),
       Row("links", {Button(style, "btn_privacy_policy").Bytes(), Button(style, "btn_terms_of_use").Bytes()}).Bytes(),
       Row("links_2", {Button(style, "btn_license").Bytes(), Button(style, "btn_cookies").Bytes()}).Bytes(),
       Row("buttons", {Button(style, "btn_accept").Bytes()}).Bytes()});
  return notice.Bytes();
}

// The notice goes after the eleven nodes of PopUpNodes, which makes twelve in the "popups" module.
std::string PopUpsFile(const PopUpLayoutStyle& style) {
  std::vector<std::string> nodes = PopUpNodes(style);
  nodes.push_back(PrivacyNoticeNode(style));
  return WickFile(nodes, "popups");
}

std::string CloudSaveFile(const PopUpLayoutStyle& style) {
  WickNode body("VerticalContainer", "body");
  for (const char* name : {"lbl_from", "lbl_playtime", "lbl_stars", "lbl_rings", "lbl_team", "lbl_buddy"})
    body.children.push_back(Label(style, name, "", 24).Bytes());
  // The two rows go into one stack and so share one place, each with a "btn_accept" of its own.
  // Nothing here hides either, so the code that shows the pop-up has to choose a row and look the
  // button up inside it.
  WickNode optional = Row("btn_optional", {Button(style, "btn_accept").Bytes(), Button(style, "btn_cancel").Bytes()});
  WickNode mandatory = Row("btn_mandatory", {Button(style, "btn_accept").Bytes()});
  WickNode buttons("StackContainer", "buttons");
  buttons.properties.Numbers("StretchFactor", {0});
  buttons.children = {optional.Bytes(), mandatory.Bytes()};
  // The last argument leaves the blocker out of this pop-up; the conflict pop-up below takes the
  // default and has one.
  const WickNode popUp =
      PopUp(style, "cc_popup", {Label(style, "caption", "", 40).Bytes(), body.Bytes(), buttons.Bytes()}, false);
  WickNode sides("HorizontalContainer", "main_body");
  sides.children = {ConflictSide(style, "body_remote").Bytes(), ConflictSide(style, "body_local").Bytes()};
  const WickNode conflict =
      PopUp(style, "conflict_popup_big",
            {Label(style, "caption", "$STR_CLOUD_SAVE_CONFLICT_TITLE", 40).Bytes(), sides.Bytes()});
  return WickFile({popUp.Bytes(), conflict.Bytes()}, "cloud_save");
}

std::string AchievementsFile(const PopUpLayoutStyle& style, const std::string& topBar, double topGap,
                             const std::string& backdropSprite) {
  // Does the same as Box with its default stretch of 0.
  const auto box = [](const char* type, const std::string& name, std::vector<std::string> children) {
    WickNode node(type, name);
    node.properties.Numbers("StretchFactor", {0});
    node.children = std::move(children);
    return node;
  };
  // Returns bytes, so that the result can go straight into a list of children. Size and stretch
  // are therefore set on the face before it is serialised.
  const auto mark = [&style](const std::string& name, const std::string& sprite) {
    WickNode node = Face(name, sprite, style.buttonColour);
    node.properties.Numbers("MinSize", {6 * style.unit, 6 * style.unit}).Numbers("StretchFactor", {0});
    return node.Bytes();
  };
  WickNode logo("Movie", "m_logo");
  logo.properties.Numbers("MinSize", {40 * style.unit, 40 * style.unit}).Numbers("StretchFactor", {0});
  WickNode glow = Face("m_glow", style.panelSprite, style.panelColour);
  WickNode sparkles("Movie", "m_sparkles");
  sparkles.properties.Numbers("MinSize", {10 * style.unit, 10 * style.unit}).Numbers("StretchFactor", {0});
  std::vector<std::string> levels;
  // Each level has a pair of marks, normal and then achieved, six in all. Normal marks take the
  // pressed button's sprite and achieved ones the default sprite, so the two can be told apart as
  // long as the style gives different sprites.
  for (int level = 0; level < 3; ++level) {
    levels.push_back(mark("m_level_normal_" + std::to_string(level), style.buttonPressedSprite));
    levels.push_back(mark("m_level_achieved_" + std::to_string(level), style.buttonSprite));
  }
  // The bar is two faces side by side. Equal weights of 1 split it in halves; other weights would
  // move the border between them.
  WickNode left = Face("progress_left", style.buttonSprite, style.buttonColour);
  left.properties.Numbers("StretchFactor", {1});
  WickNode right = Face("progress_right", style.panelSprite, style.panelColour);
  right.properties.Numbers("StretchFactor", {1});
  WickNode bar("HorizontalContainer", "bar");
  bar.properties.Numbers("MinSize", {0, 6 * style.unit}).Numbers("StretchFactor", {0});
  bar.children = {left.Bytes(), right.Bytes()};
  const WickNode progress =
      box("VerticalContainer", "mc_progress", {Label(style, "txt_progress", "", 16).Bytes(), bar.Bytes()});
  const WickNode claim = box("StackContainer", "mc_btn_claim", {Button(style, "btn_claim").Bytes()});
  // One form has the mark before the count and the other the count before the mark, and both lie
  // in one stack. Their children have the same names, so a lookup has to start at "hc_ltr" or
  // "hc_rtl".
  const WickNode ltr = box("HorizontalContainer", "hc_ltr",
                           {mark("icon", style.buttonSprite), Label(style, "txt_reward_count", "", 16).Bytes()});
  const WickNode rtl = box("HorizontalContainer", "hc_rtl",
                           {Label(style, "txt_reward_count", "", 16).Bytes(), mark("icon", style.buttonSprite)});
  const WickNode reward = box("StackContainer", "mc_reward_info", {ltr.Bytes(), rtl.Bytes()});
  WickNode texts("VerticalContainer", "texts");
  texts.children = {Label(style, "txt_achievement_title_normal", "", 18).Bytes(),
                    Label(style, "txt_achievement_title_achieved", "", 18).Bytes(),
                    Label(style, "txt_achievement_body", "", 14).Bytes(),
                    reward.Bytes(),
                    progress.Bytes(),
                    claim.Bytes(),
                    box("HorizontalContainer", "levels", levels).Bytes()};
  WickNode line("HorizontalContainer", "line");
  line.children = {box("StackContainer", "emblem", {logo.Bytes(), sparkles.Bytes()}).Bytes(), texts.Bytes()};
  WickNode card("StackContainer", "gc_item");
  card.children = {glow.Bytes(), Face("face", style.panelSprite, style.panelColour).Bytes(), line.Bytes()};
  // The grid is written with a single card and four columns; any further cards have to be added by
  // the code that uses the layout.
  WickNode grid("GridContainer", "gc_achievements");
  grid.properties.Numbers("ColumnCount", {4}).Numbers("Spacing", {2 * style.unit, 2 * style.unit});
  grid.children = {card.Bytes()};
  WickNode main("VerticalContainer", "main");
  // A gap above zero is passed on as given, without the unit, and puts the grid in a scroll that
  // takes the remaining height. With zero or less, a spring with the value 0.2 stands above the
  // grid and there is no scroll, so the path to "gc_achievements" differs between the two forms.
  if (topGap > 0) {
    // The grid grows downwards past the screen: a vertical scroll holds it.
    WickNode scroll("ScrollContainer", "sc_achievements");
    scroll.properties.Numbers("StretchFactor", {1}).Enum("Direction", 1, "Vertical");
    scroll.children = {grid.Bytes()};
    main.children = {layout::Gap("VerticalSpring", "top_gap", topGap).Bytes(), scroll.Bytes()};
  } else {
    main.children = {Spring("VerticalSpring", "top_gap", 0.2).Bytes(), grid.Bytes()};
  }
  // The order of the children is the order from back to front: the backdrop, the grid, then the
  // top bar, which stays over the cards. The top bar comes in as a finished, serialised node; an
  // empty string leaves it out, as an empty sprite does for the backdrop.
  WickNode screen("StackContainer", "default");
  if (!backdropSprite.empty()) {
    WickNode backdrop("Label", "backdrop");
    backdrop.properties.Path("Background", backdropSprite);
    screen.children.push_back(backdrop.Bytes());
  }
  screen.children.push_back(main.Bytes());
  if (!topBar.empty()) screen.children.push_back(topBar);
  return WickFile({screen.Bytes()}, "achievements");
}

std::string TutorialPopUpFile(const PopUpLayoutStyle& style, const std::vector<TutorialText>& bodies) {
  // Both in-game hints have this same tree and differ in the root's name alone. The sensor is
  // added after the column, so it lies over the text and the hand.
  const auto hint = [&style](const std::string& name) {
    WickNode tapHint("StackContainer", "mc_tap_hint");
    tapHint.properties.Numbers("MinSize", {60 * style.unit, 60 * style.unit}).Numbers("StretchFactor", {0});
    tapHint.children = {Face("hand", style.buttonSprite, style.buttonColour).Bytes()};
    WickNode sensor("ButtonContainer", "tap_sensor");
    WickNode column("VerticalContainer", "column");
    column.children = {Spring("VerticalSpring", "top").Bytes(),
                       Row("hint_row", {Label(style, "lbl_tutorial_hint", "", 40).Bytes()}).Bytes(),
                       Row("tap_row", {tapHint.Bytes()}).Bytes(), Spring("VerticalSpring", "bottom").Bytes()};
    WickNode root("StackContainer", name);
    root.children = {column.Bytes(), sensor.Bytes()};
    return root;
  };
  std::vector<std::string> nodes = {hint("tutorial_ingame_hint").Bytes(), hint("tutorial_ingame_booster_hint").Bytes()};
  // The explanation pop-ups: the title over the body's holder, the OK button below; the big one
  // takes the whole panel, the small one two thirds of it.
  const auto explanation = [&style](const std::string& name, double scale) {
    // Works on a copy, so that the caller's style keeps its panel size. The panel alone shrinks:
    // the title and the button are made with the original style, and the unit stays as it is. With
    // a scale of 2/3 a panel of 900 by 600 becomes 600 by 400.
    PopUpLayoutStyle sized = style;
    sized.panelWidth *= scale;
    sized.panelHeight *= scale;
    // The holder stays empty here. The texts are separate nodes of the same file, made by
    // TutorialBodyNode and appended below.
    WickNode body("VerticalContainer", "body_cnt");
    body.properties.Numbers("StretchFactor", {1});
    return PopUp(sized, name,
                 {Label(style, "title_lbl", "", 40).Bytes(), body.Bytes(),
                  Row("buttons", {Button(style, "ok_btn").Bytes()}).Bytes()});
  };
  nodes.push_back(explanation("tutorial_popup", 2.0 / 3.0).Bytes());
  nodes.push_back(explanation("tutorial_popup_big", 1).Bytes());
  // The file's order is two hints, two explanation pop-ups and then one node for each body, so an
  // empty list gives four nodes.
  for (const TutorialText& body : bodies) nodes.push_back(TutorialBodyNode(style, body));
  return WickFile(nodes, "tutorial_popup");
}

// Wraps a text area in a container with the body's own name: the text is fetched by that name,
// while the area inside is "txt_body" each time. The text is written even when it is empty. Style
// and font height follow the same rules as in MessageContent, so the centring again depends on a
// font height above zero.
std::string TutorialBodyNode(const PopUpLayoutStyle& style, const TutorialText& body) {
  WickNode text("TextArea", "txt_body");
  text.properties.Numbers("MinSize", {0, 40 * style.unit}).Numbers("StretchFactor", {1}).Text("TestString", body.text);
  if (!style.textStyle.empty()) text.properties.Path("TextStyle", style.textStyle);
  if (style.textAreaFontHeight > 0)
    text.properties.Numbers("FontHeightFactor", {style.textAreaFontHeight}).Enum("Alignment", 24, "Center");
  WickNode node("VerticalContainer", body.name);
  node.properties.Numbers("StretchFactor", {1});
  node.children = {text.Bytes()};
  return node.Bytes();
}

// Writes the bodies alone, under a module name that the caller chooses; the pop-ups with the
// "body_cnt" holder are written by TutorialPopUpFile. An empty list gives a file call with no
// nodes.
std::string TutorialBodiesFile(const PopUpLayoutStyle& style, const std::string& module,
                               const std::vector<TutorialText>& bodies) {
  std::vector<std::string> nodes;
  for (const TutorialText& body : bodies) nodes.push_back(TutorialBodyNode(style, body));
  return WickFile(nodes, module);
}

std::string TutorialTapHintsFile(const PopUpLayoutStyle& style, const std::vector<TutorialText>& hints, double topGap) {
  std::vector<std::string> nodes;
  for (const TutorialText& hint : hints) {
    // The hint's text on a strip of the panel at the top; the rest of the screen is the OK button
    // (no face of its own), so the pointed button under it takes the player's tap through the hint.
    WickNode strip("StackContainer", "mc_hint");
    strip.properties.Numbers("MinSize", {style.panelWidth, 60 * style.unit}).Numbers("StretchFactor", {0});
    strip.children = {Face("hint_face", style.panelSprite, style.panelColour).Bytes(),
                      Label(style, "lbl_tutorial_hint", hint.text, 40).Bytes()};
    WickNode column("VerticalContainer", "column");
    column.children = {Row("hint_row", {strip.Bytes()}).Bytes(), Spring("VerticalSpring", "rest").Bytes()};
    // The gap is inserted in front of the finished list, which gives gap, hint row, rest. Like the
    // other top gap it is not multiplied by the unit. Zero or less leaves the strip at the very
    // top.
    if (topGap > 0)
      column.children.insert(column.children.begin(), layout::Gap("VerticalSpring", "top", topGap).Bytes());
    // The button is added to the root after the column, so it lies over the strip as well as over
    // the space below it.
    WickNode ok("ButtonContainer", "btn_ok");
    ok.properties.Numbers("StretchFactor", {1});
    WickNode root("StackContainer", hint.name);
    root.children = {column.Bytes(), ok.Bytes()};
    nodes.push_back(root.Bytes());
  }
  return WickFile(nodes, "tutorial");
}

// The body goes through TutorialBodyNode, so it follows the same style, font height and centring
// rules as the tutorial texts, and its text ends up in "txt_body" inside "body".
std::string WinGameNode(const PopUpLayoutStyle& style, const std::string& title, const std::string& body) {
  return PopUp(style, "win_game",
               {Label(style, "caption", title, 40).Bytes(), TutorialBodyNode(style, {"body", body}),
                Row("buttons", {Button(style, "btn_ok").Bytes()}).Bytes()})
      .Bytes();
}

// Returns two nodes and no file: the countdown first, then the revive offer. PauseMenuFile can
// take such a list as its moreScenes.
std::vector<std::string> RunPopUpNodes(const PopUpLayoutStyle& style, const std::string& countdownStyle) {
  // The countdown: its label, a direct child, across the middle of the screen.
  WickNode label("Label", "label_countdown");
  label.properties.Numbers("MinSize", {160 * style.unit, 160 * style.unit})
      .Numbers("StretchFactor", {0})
      .Text("TestString", "3")
      .Enum("VerticalTextPolicy", 2, "Fit");
  // An empty countdown style leaves the property out; style.textStyle is not used in its place.
  if (!countdownStyle.empty()) label.properties.Path("TextStyle", countdownStyle);
  WickNode countdown("VerticalContainer", "countdown");
  countdown.children = {Spring("VerticalSpring", "top").Bytes(), label.Bytes(),
                        Spring("VerticalSpring", "bottom").Bytes()};
  // The revive offer: the message's widgets, the balance (and its red form), the hint column and
  // the three buttons.
  std::vector<std::string> content = MessageContent(style, {});
  // As in UpdateLayout, the empty row of buttons has to go before anything is added. The finished
  // order is caption, message, image row, rings, "sc" and the new buttons.
  content.pop_back();
  // The red form stands beside the plain amount in the same row, in a container of its own, so it
  // can be shown or hidden as one piece.
  WickNode red("SequenceContainer", "red_container");
  red.properties.Numbers("StretchFactor", {0});
  red.children = {Label(style, "ring_values_red", "", 30).Bytes()};
  content.push_back(Row("rings", {Label(style, "ring_values", "", 30).Bytes(), red.Bytes()}).Bytes());
  WickNode hint("TextArea", "TextArea");
  hint.properties.Numbers("MinSize", {0, 40 * style.unit}).Numbers("StretchFactor", {1});
  if (!style.textStyle.empty()) hint.properties.Path("TextStyle", style.textStyle);
  if (style.textAreaFontHeight > 0)
    hint.properties.Numbers("FontHeightFactor", {style.textAreaFontHeight}).Enum("Alignment", 24, "Center");
  WickNode sc("VerticalContainer", "sc");
  sc.properties.Numbers("StretchFactor", {1});
  sc.children = {hint.Bytes()};
  content.push_back(sc.Bytes());
  // Kept as a node rather than bytes because the spacing is set on it afterwards; a property added
  // once Bytes() has been taken would not reach the content.
  WickNode buttons = Row("buttons", {Button(style, "btn_accept").Bytes(), Button(style, "btn_close").Bytes(),
                                     Button(style, "btn_OK").Bytes()});
  // The accept and close buttons side by side: apart, so that they read as two.
  if (style.buttonSpacing > 0) buttons.properties.Numbers("Spacing", {style.buttonSpacing});
  content.push_back(buttons.Bytes());
  return {countdown.Bytes(), PopUp(style, "generic_revive", content).Bytes()};
}

// The colour is a reference to an array of exactly four numbers, so an array of another length or
// a plain pointer does not compile. One sprite and one colour serve for both bars.
std::string CinematicFile(const std::string& barSprite, const double (&barColour)[4]) {
  const auto bar = [&](const char* name) {
    WickNode node = Face(name, barSprite, barColour);
    node.properties.Numbers("StretchFactor", {1});
    return node.Bytes();
  };
  // The empty middle weighs 8 against 1 for each bar. The sum is 10, so a bar has a tenth of the
  // total and the middle eight tenths.
  WickNode center("StackContainer", "center");
  center.properties.Numbers("StretchFactor", {8});
  WickNode controls("VerticalContainer", "controls");
  controls.children = {bar("up"), center.Bytes(), bar("down")};
  return WickFile({controls.Bytes()}, "cinematic");
}

std::string PauseMenuFile(const PopUpLayoutStyle& style, const std::vector<std::string>& moreScenes) {
  // GoalItem reads the style from the layout it is given, so the style has to be copied in before
  // the first call. The goal icons and the star sprites keep the values MissionInfoLayout starts
  // with.
  MissionInfoLayout goals;
  goals.style = style;
  std::vector<std::string> rows;
  for (int i = 0; i < 3; ++i)
    rows.push_back(Box("StackContainer", "objective_" + std::to_string(i), {GoalItem(goals).Bytes()}).Bytes());
  WickNode defaultPanel("VerticalContainer", "default");
  defaultPanel.properties.Numbers("StretchFactor", {1});
  // Two objective containers are written: "mc_objectives_2" has no children, and the three rows
  // built above go into "mc_objectives_3".
  defaultPanel.children = {
      Row("title", {Label(style, "txt_level_index", "", 40).Bytes(), Label(style, "txt_caption", "", 40).Bytes()})
          .Bytes(),
      Label(style, "txt_level_name", "", 30).Bytes(), Label(style, "txt_location", "", 24).Bytes(),
      Box("VerticalContainer", "mc_objectives_2", {}).Bytes(),
      Box("VerticalContainer", "mc_objectives_3", rows).Bytes()};
  WickNode tutorial("VerticalContainer", "tutorial");
  tutorial.properties.Numbers("StretchFactor", {1});
  tutorial.children = {Label(style, "txt_tutorial", "$STR_TUTORIAL_PAUSE_BODY", 30).Bytes()};
  // The mission's panel and the tutorial's text lie in one stack. Nothing here picks one of them,
  // so the code that opens the menu has to hide the other.
  WickNode levelInfo("StackContainer", "mc_level_info");
  levelInfo.properties.Numbers("StretchFactor", {1});
  levelInfo.children = {defaultPanel.Bytes(), tutorial.Bytes()};
  WickNode content("VerticalContainer", "mc_content");
  content.properties.Numbers("StretchFactor", {1});
  // The buttons first, so that they stay on screen whatever room the mission panel takes.
  content.children = {
      Row("buttons",
          {Button(style, "btn_resume", "$STR_RESUME").Bytes(), Button(style, "btn_options", "$STR_OPTIONS").Bytes(),
           Button(style, "btn_retry", "$STR_RETRY").Bytes(), Button(style, "btn_quit", "$STR_QUIT").Bytes()})
          .Bytes(),
      levelInfo.Bytes()};
  // The pause menu has no blocker. The additional scenes are finished nodes that follow it
  // unchanged, so their root names have to differ from "pause" and from one another if they are to
  // be found by name.
  std::vector<std::string> scenes = {PopUp(style, "pause", {content.Bytes()}, false).Bytes()};
  scenes.insert(scenes.end(), moreScenes.begin(), moreScenes.end());
  return WickFile(scenes, "ingame");
}

std::string CharacterRevealNode(const PopUpLayoutStyle& style, const std::string& frameName) {
  // Both pictures get the same frame and the same size and lie in one stack, so one can change
  // over the other without a shift. They differ in name alone.
  const auto picture = [&](const char* name) {
    WickNode image("PreRenderReference", name);
    image.properties.Text("FrameName", frameName)
        .Numbers("KeepAspectRatio", {1})
        .Numbers("MinSize", {120 * style.unit, 120 * style.unit})
        .Numbers("StretchFactor", {0});
    return image.Bytes();
  };
  WickNode pictures("StackContainer", "pictures");
  pictures.properties.Numbers("MinSize", {120 * style.unit, 120 * style.unit}).Numbers("StretchFactor", {0});
  pictures.children = {picture("prr_character"), picture("prr_character_fade")};
  WickNode message("Label", "txt_message");
  message.properties.Numbers("MinSize", {0, 40 * style.unit}).Numbers("StretchFactor", {0});
  if (!style.textStyle.empty()) message.properties.Path("TextStyle", style.textStyle);
  if (style.textAreaFontHeight > 0)
    message.properties.Numbers("FontHeightFactor", {style.textAreaFontHeight}).Enum("Alignment", 24, "Center");
  return PopUp(style, "character_reveal",
               {message.Bytes(), Row("picture_row", {pictures.Bytes()}).Bytes(),
                Row("buttons", {Button(style, "btn_ok").Bytes()}).Bytes()})
      .Bytes();
}

std::string GachaRewardNode(const PopUpLayoutStyle& style, const std::vector<std::string>& kindSprites) {
  static const char* const kKinds[] = {"soft_currency", "hard_currency", "char_card",  "buddy_card",
                                       "booster",       "energy",        "energy_tle", "bonus_egg_fragment"};
  // Builds one reward cell that holds all eight kinds in a single stack, so it can show any of
  // them without a new tree. The count stands below the stack and serves for all kinds. The cell
  // is returned as bytes because it is used in the row of one, the row of two and the grid.
  const auto item = [&](const std::string& name) {
    WickNode types("StackContainer", "mc_types");
    types.properties.Numbers("MinSize", {90 * style.unit, 70 * style.unit}).Numbers("StretchFactor", {0});
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
      // Made a std::string so that the comparison with "buddy_card" below compares the characters;
      // with two const char* it would compare addresses.
      const std::string kind = kKinds[k];
      WickNode box("VerticalContainer", kind);
      WickNode icon("Movie", "m_icon");
      icon.properties.Numbers("MinSize", {40 * style.unit, 40 * style.unit}).Numbers("StretchFactor", {0});
      // Sprites go by their position in kKinds, and a short list or an empty entry leaves the
      // movie without a picture. The list still needs an entry at index 3 to keep the later ones
      // in place, although "buddy_card" takes the slot instead of the icon, so that entry is not
      // written to the layout.
      if (k < kindSprites.size() && !kindSprites[k].empty()) icon.properties.Path("Movie", kindSprites[k]);
      WickNode slot("StackContainer", "mc_icon_slot");
      slot.properties.Numbers("MinSize", {40 * style.unit, 40 * style.unit}).Numbers("StretchFactor", {0});
      WickNode marks("HorizontalContainer", "marks");
      marks.children = {Label(style, "m_active", "", 10).Bytes(), Label(style, "m_passive", "", 10).Bytes()};
      box.children = {kind == "buddy_card" ? slot.Bytes() : icon.Bytes(), Label(style, "txt_lbl", "", 20).Bytes(),
                      marks.Bytes()};
      types.children.push_back(box.Bytes());
    }
    WickNode count("StackContainer", "mc_count");
    count.properties.Numbers("StretchFactor", {0});
    count.children = {Label(style, "txt_count", "", 20).Bytes()};
    WickNode root("VerticalContainer", name);
    root.properties.Numbers("StretchFactor", {0});
    root.children = {types.Bytes(), count.Bytes()};
    return root.Bytes();
  };
  // The panel holds three arrangements at once: a row of one, a row of two and a grid. Item names
  // start again at "item_0" in each, so a lookup has to start at the arrangement, and the code
  // that shows the rewards has to choose one.
  WickNode one = Row("mc_items_1", {item("item_0")});
  WickNode two = Row("mc_items_2", {item("item_0"), item("item_1")});
  WickNode grid("GridContainer", "gc_items");
  // Cells four times as wide as tall: three rows of rewards still fit a wide screen's panel.
  grid.properties.Numbers("ColumnCount", {3}).Numbers("ItemAspectRatio", {0.25}).Numbers("StretchFactor", {1});
  grid.children = {item("item_0")};
  return PopUp(style, "reward",
               {one.Bytes(), two.Bytes(), grid.Bytes(), Row("buttons", {Button(style, "btn_ok").Bytes()}).Bytes()})
      .Bytes();
}

std::string GachaLobbyNode(const PopUpLayoutStyle& style, const std::string& topBar) {
  WickNode tiers("HorizontalContainer", "mc_tiers");
  tiers.properties.Numbers("StretchFactor", {0});
  // Each name becomes a std::string so that it can be joined to the literals with +; two char
  // pointers cannot be added. For "good" the loop makes "mc_tier_good", "btn_tier_good" and
  // "btn_tier_good_info", with "$STR_GACHA_TIER_good" as the title.
  for (const std::string tier : {"good", "great", "super"}) {
    WickNode box("VerticalContainer", "mc_tier_" + tier);
    box.children = {Label(style, "txt_tier", "$STR_GACHA_TIER_" + tier, 30).Bytes(),
                    Button(style, "btn_tier_" + tier, tier).Bytes(),
                    Button(style, "btn_tier_" + tier + "_info", "?").Bytes()};
    tiers.children.push_back(box.Bytes());
  }
  // The slot is written empty; its minimum size keeps 60 by 60 units free in the row until
  // something is put in it.
  WickNode egg("StackContainer", "mc_egg_slot");
  egg.properties.Numbers("MinSize", {60 * style.unit, 60 * style.unit}).Numbers("StretchFactor", {0});
  WickNode text("StackContainer", "mc_text");
  text.children = {Label(style, "txt_cooldown", "", 30).Bytes()};
  WickNode free("HorizontalContainer", "mc_free");
  free.properties.Numbers("StretchFactor", {0});
  free.children = {egg.Bytes(), Button(style, "btn_free", "Free").Bytes(), text.Bytes()};
  WickNode progress("MarginContainer", "mc_progress");
  progress.properties.Numbers("MinSize", {100 * style.unit, 10 * style.unit}).Numbers("StretchFactor", {0});
  WickNode items("HorizontalContainer", "mc_items");
  items.children = {Label(style, "txt_counter", "", 20).Bytes()};
  WickNode bonus("HorizontalContainer", "mc_bonus");
  bonus.properties.Numbers("StretchFactor", {0});
  bonus.children = {Button(style, "btn_bonus", "Bonus").Bytes(), progress.Bytes(), items.Bytes()};
  WickNode back("StackContainer", "mc_back_btn");
  back.properties.Numbers("StretchFactor", {0});
  back.children = {Button(style, "btn_back", "Back").Bytes()};
  // PopUp returns a node and not bytes, so the top bar can still be added to its root. As the last
  // child it lies over the frame, and as it stands outside the panel, the panel's size does not
  // bind it.
  WickNode lobby = PopUp(style, "lobby", {tiers.Bytes(), free.Bytes(), bonus.Bytes(), back.Bytes()}, false);
  if (!topBar.empty()) lobby.children.push_back(topBar);
  return lobby.Bytes();
}

// The reward and the lobby are made with the default values of their second parameters. The extra
// nodes follow in the order given and go into the file as they are.
std::string GachaFile(const PopUpLayoutStyle& style, const std::vector<std::string>& extraNodes) {
  std::vector<std::string> nodes = {GachaRewardNode(style), GachaLobbyNode(style)};
  for (const std::string& node : extraNodes) nodes.push_back(node);
  return WickFile(nodes, "gacha");
}

std::string StoryDialogFile(const PopUpLayoutStyle& style) {
  // The two speech boxes differ in the root's name alone. Both contain a "dialogTitle" and a
  // "dialogBody", so a lookup has to start at "Left" or "Right".
  const auto box = [&](const char* name) {
    WickNode body("TextArea", "dialogBody");
    body.properties.Numbers("MinSize", {0, 80 * style.unit}).Numbers("StretchFactor", {1});
    if (!style.textStyle.empty()) body.properties.Path("TextStyle", style.textStyle);
    WickNode column("VerticalContainer", "column");
    column.children = {Label(style, "dialogTitle", "", 30).Bytes(), body.Bytes()};
    WickNode speech("StackContainer", name);
    speech.properties.Numbers("MinSize", {0, 130 * style.unit}).Numbers("StretchFactor", {0});
    speech.children = {Face("face", style.panelSprite, style.panelColour).Bytes(), column.Bytes()};
    return speech.Bytes();
  };
  // The places for the portraits are empty stacks of 160 by 160 units. Their minimum size keeps
  // room on both sides of the speech while there is no picture.
  const auto portrait = [&](const char* name) {
    WickNode place("StackContainer", name);
    place.properties.Numbers("MinSize", {160 * style.unit, 160 * style.unit}).Numbers("StretchFactor", {0});
    return place.Bytes();
  };
  // The skip button has a stack of its own, so it can be hidden by "mc_skip" without touching the
  // next button beside it.
  WickNode skip("StackContainer", "mc_skip");
  skip.properties.Numbers("StretchFactor", {0});
  skip.children = {Button(style, "btn_skip", "Skip").Bytes()};
  // There is a spring above the boxes and none below the buttons, which keeps the speech at the
  // lower end of the screen.
  WickNode speech("VerticalContainer", "speech");
  speech.properties.Numbers("StretchFactor", {1});
  speech.children = {Spring("VerticalSpring", "speech_top").Bytes(), box("Left"), box("Right"),
                     Row("buttons", {Button(style, "btn_next", "Next").Bytes(), skip.Bytes()}).Bytes()};
  WickNode screen("HorizontalContainer", "default");
  screen.children = {portrait("mc_char1"), speech.Bytes(), portrait("mc_char2")};
  return WickFile({screen.Bytes()}, "story_dialog");
}

namespace {

// Makes a sequence of the given length that is written as not paused, so it runs unless the caller
// changes that property, as ResultRow does. It may have no children, in which case it carries
// timing alone.
WickNode Sequence(const std::string& name, double seconds, std::vector<std::string> children, double stretch = 1) {
  WickNode node("SequenceContainer", name);
  node.properties.Numbers("StretchFactor", {stretch})
      .Numbers("SequenceDuration", {seconds})
      .Numbers("SequenceIsPaused", {0});
  node.children = std::move(children);
  return node;
}

// One counted row: its two sequences and its content (the highlight, the icon box and the labels).
WickNode ResultRow(const ResultScreenLayout& layout, const std::string& name, bool reward) {
  const PopUpLayoutStyle& style = layout.style;
  // A reward row has three value labels and the ring icon; a result row has a plain label and a
  // selected one, and its "mc_icon" stays empty. The labels share one stack, so they lie in the
  // same place, and each starts as "0".
  std::vector<std::string> labels;
  if (reward) {
    for (const char* label : {"txt_value_white", "txt_value_orange", "txt_value_red"})
      labels.push_back(Label(style, label, "0", 30).Bytes());
  } else {
    for (const char* label : {"txt_value", "txt_value_selected"})
      labels.push_back(Label(style, label, "0", 30).Bytes());
  }
  std::vector<std::string> icon;
  if (reward) icon.push_back(Icon(style, "icon", layout.ringSprite, 30).Bytes());
  // Without a sprite of its own the highlight uses the panel's. It is tinted with the panel's
  // colour in both cases.
  const std::string& highlight = layout.selectedSprite.empty() ? style.panelSprite : layout.selectedSprite;
  const WickNode line =
      Box("HorizontalContainer", "line",
          {Box("MarginContainer", "mc_icon", icon).Bytes(), Box("StackContainer", "mc_txt", labels, 1).Bytes()}, 1);
  const WickNode content =
      Box("StackContainer", "mc_content",
          {Box("StackContainer", "mc_bg_selected", {Face("face", highlight, style.panelColour).Bytes()}, 1).Bytes(),
           line.Bytes()},
          1);
  // Sequence writes its nodes as running, so both are set to paused here and wait to be started.
  // They have no children and stand beside the content instead of around it.
  WickNode in = Sequence("sc_in", layout.entrySeconds, {});
  in.properties.Numbers("SequenceIsPaused", {1});
  WickNode idle = Sequence("sc_idle", 1, {});
  idle.properties.Numbers("SequenceIsPaused", {1});
  WickNode row("StackContainer", name);
  row.properties.Numbers("MinSize", {100 * style.unit, 40 * style.unit}).Numbers("StretchFactor", {1});
  // The height limit is written as given, without the unit, unlike the minimum size above it. Zero
  // or less leaves MaxSize out.
  if (layout.rowMaxHeight > 0) row.properties.Numbers("MaxSize", {5000, layout.rowMaxHeight});
  row.children = {in.Bytes(), idle.Bytes(), content.Bytes()};
  return row;
}

}  // namespace

// Builds one root with two sequences, "sc_bg" for the background and "sc_main" for the panel, and
// further sequences inside the panel for the title, the goals and the buttons. All of them last
// entrySeconds, so changing that one value changes their length together.
std::string ResultScreenFile(const ResultScreenLayout& layout) {
  const PopUpLayoutStyle& style = layout.style;
  const double s = layout.entrySeconds;
  std::vector<std::string> results;
  // The names "mc_item_0" and so on are used again for the rewards and the goals, so they are
  // unique only within "mc_results", "mc_rewards" and "mc_objectives_3".
  for (int i = 0; i < 3; ++i) results.push_back(ResultRow(layout, "mc_item_" + std::to_string(i), false).Bytes());
  const std::vector<std::string> rewards = {
      ResultRow(layout, "mc_item_0", true).Bytes(),
      Box("StackContainer", "mc_title_1", {Label(style, "txt_bonus", "$STR_RESULTS_BONUS", 30).Bytes()}).Bytes(),
      ResultRow(layout, "mc_item_1", true).Bytes()};
  std::vector<std::string> starRows;
  // The goal item reads its style from layout.goals, while the stars beside it use layout.style.
  // The caller has to fill both alike, or the two halves of a row are scaled by different units.
  // The star and its locked form are both written, and the code that shows the result picks one.
  for (int i = 0; i < 3; ++i) {
    starRows.push_back(
        Box("HorizontalContainer", "mc_item_" + std::to_string(i),
            {Icon(style, "mc_star", layout.starSprite, 30).Bytes(),
             Icon(style, "mc_star_locked", layout.lockedStarSprite, 30).Bytes(), GoalItem(layout.goals).Bytes()},
            1)
            .Bytes());
  }
  const WickNode goals = Box("VerticalContainer", "mc_goals",
                             {Box("VerticalContainer", "mc_objectives_2", {}).Bytes(),
                              Box("VerticalContainer", "mc_objectives_3", starRows, 1).Bytes()},
                             1);
  // The congratulations' marks: empty sequences that play with the title.
  std::vector<std::string> marks;
  for (const char* mark : {"sc_congratulations_1", "sc_congratulations_2", "sc_congratulations_3",
                           "sc_congratulations_1_1", "sc_congratulations_2_1"})
    marks.push_back(Sequence(mark, s, {}, 0).Bytes());
  const WickNode title = Box("StackContainer", "mc_title", {Label(style, "txt_title", "", 40).Bytes()}, 1);
  const WickNode congratulations = Sequence(
      "sc_congratulations_bg", s,
      {Sequence("sc_congratulations", s, {title.Bytes(), Box("HorizontalContainer", "marks", marks).Bytes()}).Bytes()},
      0);
  const WickNode buttons = Row(
      "mc_buttons", {Button(style, "btn_retry", "$STR_RETRY").Bytes(), Button(style, "btn_next", "$STR_NEXT").Bytes()});
  const WickNode column = Box("VerticalContainer", "content",
                              {congratulations.Bytes(), Box("HorizontalContainer", "mc_results", results, 1).Bytes(),
                               Box("HorizontalContainer", "mc_rewards", rewards, 1).Bytes(),
                               Sequence("seq_in_goals", s, {goals.Bytes()}).Bytes(),
                               Sequence("seq_in_buttons", s, {buttons.Bytes()}, 0).Bytes()},
                              1);
  // Repeats the panel and frame of PopUp by hand, because here the frame has to stand inside
  // "sc_main", while PopUp puts it directly under its root. A change to the frame in PopUp does
  // not reach this screen.
  WickNode panel("StackContainer", "panel");
  panel.properties.Numbers("MinSize", {style.panelWidth, style.panelHeight}).Numbers("StretchFactor", {0});
  panel.children = {Face("panel_face", style.panelSprite, style.panelColour).Bytes(), column.Bytes()};
  WickNode frame("VerticalContainer", "frame");
  frame.children = {Spring("VerticalSpring", "top").Bytes(), Row("middle", {panel.Bytes()}).Bytes(),
                    Spring("VerticalSpring", "bottom").Bytes()};
  std::vector<std::string> background;
  if (!layout.backdropSprite.empty()) {
    WickNode backdrop("Label", "backdrop");
    backdrop.properties.Path("Background", layout.backdropSprite);
    background.push_back(backdrop.Bytes());
  }
  // The fourth number is the alpha; at zero the veil could not be seen and is left out. It is
  // added after the backdrop and so lies over it. With neither of them, "sc_bg" is still written,
  // without children.
  if (layout.veilColour[3] > 0) {
    WickNode veil("Gradient", "veil");
    veil.properties.Enum("GradientMode", 0, "Flat")
        .Colour("FlatColor", layout.veilColour[0], layout.veilColour[1], layout.veilColour[2], layout.veilColour[3]);
    background.push_back(veil.Bytes());
  }
  WickNode root("StackContainer", "default");
  root.children = {Sequence("sc_bg", s, background).Bytes(), Sequence("sc_main", s, {frame.Bytes()}).Bytes()};
  return WickFile({root.Bytes()}, "result_screen");
}

}  // namespace testkit
