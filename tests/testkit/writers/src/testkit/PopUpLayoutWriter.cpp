#include "testkit/PopUpLayoutWriter.h"

#include <string>
#include <vector>

#include "testkit/WickWriter.h"

namespace testkit {

namespace {

WickNode Spring(const char* type, const std::string& name, double factor = 1) {
  WickNode node(type, name);
  node.properties.Numbers("StretchFactor", {factor});
  return node;
}

WickNode Label(const PopUpLayoutStyle& style, const std::string& name, const std::string& text, double height) {
  WickNode label("Label", name);
  label.properties.Numbers("MinSize", {0, height * style.unit}).Numbers("StretchFactor", {0}).Text("TestString", text);
  if (!style.textStyle.empty()) label.properties.Path("TextStyle", style.textStyle);
  return label;
}

// The panel's or a button's face: a sprite behind everything, or a flat colour.
WickNode Face(const std::string& name, const std::string& sprite, const double (&colour)[4]) {
  if (!sprite.empty()) {
    WickNode label("Label", name);
    label.properties.Path("Background", sprite);
    return label;
  }
  WickNode gradient("Gradient", name);
  gradient.properties.Enum("GradientMode", 0, "Flat").Colour("FlatColor", colour[0], colour[1], colour[2], colour[3]);
  return gradient;
}

// A state visual of a button: its face under the two labels.
WickNode Visual(const PopUpLayoutStyle& style, const std::string& name, const std::string& sprite) {
  WickNode labels("HorizontalContainer", "labels");
  labels.children = {Label(style, "txt_label", "OK", 30).Bytes(), Label(style, "txt_label2", "", 30).Bytes()};
  WickNode visual("StackContainer", name);
  visual.children = {Face("face", sprite, style.buttonColour).Bytes(), labels.Bytes()};
  return visual;
}

WickNode Button(const PopUpLayoutStyle& style, const std::string& name) {
  WickNode button("ButtonContainer", name);
  button.properties.Numbers("MinSize", {120 * style.unit, 40 * style.unit}).Numbers("StretchFactor", {0});
  button.children = {Visual(style, "default", style.buttonSprite).Bytes(),
                     Visual(style, "pressed", style.buttonPressedSprite).Bytes(),
                     Visual(style, "disabled", style.buttonSprite).Bytes()};
  return button;
}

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
  WickNode column("VerticalContainer", "content");
  column.children = content;
  WickNode panel("StackContainer", "panel");
  panel.properties.Numbers("MinSize", {style.panelWidth, style.panelHeight}).Numbers("StretchFactor", {0});
  panel.children = {Face("panel_face", style.panelSprite, style.panelColour).Bytes(), column.Bytes()};
  WickNode middle = Row("middle", {panel.Bytes()});
  WickNode frame("VerticalContainer", "frame");
  frame.children = {Spring("VerticalSpring", "top").Bytes(), middle.Bytes(),
                    Spring("VerticalSpring", "bottom").Bytes()};
  WickNode root("StackContainer", name);
  if (blocker) root.children.push_back(WickNode("Sensor", "bg_blocker").Bytes());
  root.children.push_back(frame.Bytes());
  return root;
}

std::vector<std::string> MessageContent(const PopUpLayoutStyle& style, const std::vector<std::string>& buttons) {
  WickNode message("TextArea", "message");
  message.properties.Numbers("MinSize", {0, 80 * style.unit}).Numbers("StretchFactor", {1});
  if (!style.textStyle.empty()) message.properties.Path("TextStyle", style.textStyle);
  return {Label(style, "caption", "", 40).Bytes(), message.Bytes(),
          Row("image_row", {Label(style, "mov_image", "", 20).Bytes()}).Bytes(), Row("buttons", buttons).Bytes()};
}

}  // namespace

std::vector<std::string> PopUpNodes(const PopUpLayoutStyle& style) {
  const WickNode message =
      PopUp(style, "generic_message", MessageContent(style, {Button(style, "btn_accept").Bytes()}));
  const WickNode confirmation =
      PopUp(style, "generic_confirmation",
            MessageContent(style, {Button(style, "btn_accept").Bytes(), Button(style, "btn_close").Bytes()}));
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
  WickNode queued("VerticalContainer", "pop_up_container");
  queued.children = {Spring("VerticalSpring", "generic_popup_top_spring").Bytes(), horizontal.Bytes(),
                     Spring("VerticalSpring", "generic_popup_bottom_spring").Bytes()};
  WickNode achievement("StackContainer", "notification_achievement");
  achievement.properties.Numbers("MinSize", {style.panelWidth, 80 * style.unit}).Numbers("StretchFactor", {0});
  WickNode texts("VerticalContainer", "texts");
  texts.children = {Label(style, "caption", "", 30).Bytes(), Label(style, "txt_description", "", 24).Bytes()};
  WickNode line("HorizontalContainer", "line");
  line.children = {Label(style, "icon", "", 60).Bytes(), texts.Bytes()};
  achievement.children = {Face("panel_face", style.panelSprite, style.panelColour).Bytes(), line.Bytes()};
  const WickNode missionInfo =
      PopUp(style, "mission_info",
            MessageContent(style, {Button(style, "btn_accept").Bytes(), Button(style, "btn_close").Bytes()}));
  // The recommended characters: one child per character in id order, a spring before each but the
  // first ("hs" and the id of the character after it).
  static const char* const kCharacters[] = {"Vexil",   "Brusk",  "Gorran", "Lissik", "Pennit",
                                            "Grumbar", "Umbrax", "Cressa", "Torvek"};
  WickNode list("HorizontalContainer", "hc_list");
  list.properties.Numbers("StretchFactor", {0});
  for (int id = 0; id < 9; ++id) {
    if (id > 0) list.children.push_back(Spring("HorizontalSpring", "hs" + std::to_string(id)).Bytes());
    list.children.push_back(Label(style, kCharacters[id], kCharacters[id], 30).Bytes());
  }
  const WickNode recommended =
      PopUp(style, "recommended_character",
            {Label(style, "caption", "", 40).Bytes(), list.Bytes(),
             Row("buttons", {Button(style, "btn_change").Bytes(), Button(style, "btn_play").Bytes()}).Bytes()});
  return {message.Bytes(),     confirmation.Bytes(), waiting.Bytes(),    queued.Bytes(),
          achievement.Bytes(), missionInfo.Bytes(),  recommended.Bytes()};
}

std::string PopUpsFile(const PopUpLayoutStyle& style) { return WickFile(PopUpNodes(style), "popups"); }

std::string CloudSaveFile(const PopUpLayoutStyle& style) {
  WickNode body("VerticalContainer", "body");
  for (const char* name : {"lbl_from", "lbl_playtime", "lbl_stars", "lbl_rings", "lbl_team", "lbl_buddy"})
    body.children.push_back(Label(style, name, "", 24).Bytes());
  WickNode optional = Row("btn_optional", {Button(style, "btn_accept").Bytes(), Button(style, "btn_cancel").Bytes()});
  WickNode mandatory = Row("btn_mandatory", {Button(style, "btn_accept").Bytes()});
  WickNode buttons("StackContainer", "buttons");
  buttons.properties.Numbers("StretchFactor", {0});
  buttons.children = {optional.Bytes(), mandatory.Bytes()};
  const WickNode popUp =
      PopUp(style, "cc_popup", {Label(style, "caption", "", 40).Bytes(), body.Bytes(), buttons.Bytes()}, false);
  return WickFile({popUp.Bytes()}, "cloud_save");
}

std::string TutorialPopUpFile(const PopUpLayoutStyle& style) {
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
  return WickFile({hint("tutorial_ingame_hint").Bytes(), hint("tutorial_ingame_booster_hint").Bytes()},
                  "tutorial_popup");
}

}  // namespace testkit
