#include "testkit/TeamProfileLayoutWriter.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "testkit/LayoutNodes.h"
#include "testkit/WickWriter.h"

namespace testkit {

namespace {

class Builder {
 public:
  explicit Builder(const TeamProfileLayoutStyle& style) : s_(style) {}

  // A node of a fixed minimum size (layout units before the style's unit), not stretched.
  WickNode Sized(const char* type, const std::string& name, double w, double h,
                 std::vector<std::string> children = {}) const {
    WickNode node(type, name);
    node.properties.Numbers("MinSize", {w * s_.unit, h * s_.unit}).Numbers("StretchFactor", {0});
    node.children = std::move(children);
    return node;
  }
  // A spring of a fixed length (in units) along its axis.
  WickNode Gap(const char* type, const std::string& name, double length) const {
    return layout::Gap(type, name, length * s_.unit);
  }
  WickNode Stretched(const char* type, const std::string& name, std::vector<std::string> children = {}) const {
    WickNode node(type, name);
    node.properties.Numbers("StretchFactor", {1});
    node.children = std::move(children);
    return node;
  }
  std::string Label(const std::string& name, const std::string& text, double w, double h) const {
    WickNode label = Sized("Label", name, w, h);
    // The text scales down into the label's place rather than widening the screen past its layer.
    label.properties.Enum("TextPolicy", 3, "Scale").Enum("VerticalTextPolicy", 2, "Fit");
    if (!s_.textStyle.empty()) label.properties.Path("TextStyle", s_.textStyle);
    label.properties.Text("TestString", text);
    return label.Bytes();
  }
  // A text area; `body`: in the style's body text height, when it has one.
  std::string TextArea(const std::string& name, const std::string& text, double w, double h, bool body = false) const {
    WickNode area = Sized("TextArea", name, w, h);
    if (!s_.textStyle.empty()) area.properties.Path("TextStyle", s_.textStyle);
    if (body && s_.textAreaFontHeight > 0) area.properties.Numbers("FontHeightFactor", {s_.textAreaFontHeight});
    area.properties.Text("TestString", text);
    return area.Bytes();
  }
  // A label that only shows a sprite behind it (a face, a mark).
  std::string Face(const std::string& name, const std::string& sprite, double w, double h) const {
    WickNode face = Sized("Label", name, w, h);
    if (!sprite.empty()) face.properties.Path("Background", sprite);
    return face.Bytes();
  }
  std::string Movie(const std::string& name, const std::string& sprite, double w, double h) const {
    WickNode movie = Sized("Movie", name, w, h);
    if (!sprite.empty()) movie.properties.Path("Movie", sprite);
    return movie.Bytes();
  }
  // A container holding a mark.
  std::string Mark(const std::string& name, const std::string& sprite, double w, double h) const {
    return Sized("StackContainer", name, w, h, {Face("face", sprite, w, h)}).Bytes();
  }
  // A button with its "Default" and "Pressed" faces; each face holds the extra labels given.
  std::string Button(const std::string& name, double w, double h,
                     const std::vector<std::pair<std::string, std::string>>& labels,
                     std::vector<std::string> extra = {}) const {
    const auto face = [&](const char* state, const std::string& sprite) {
      std::vector<std::string> children = {Face("face", sprite, w, h)};
      for (const auto& [labelName, text] : labels) children.push_back(Label(labelName, text, w, h));
      return Sized("StackContainer", state, w, h, std::move(children)).Bytes();
    };
    std::vector<std::string> children = {face("Default", s_.buttonSprite), face("Pressed", s_.buttonPressedSprite)};
    for (std::string& child : extra) children.push_back(std::move(child));
    WickNode button = Sized("ButtonContainer", name, w, h, std::move(children));
    button.properties.Numbers("MaxSize", {w * s_.unit, h * s_.unit});
    return button.Bytes();
  }
  // A slide sequence: paused, of the style's duration, fading its content in or out.
  std::string Sequence(const std::string& name, bool fadeIn, bool fades) const {
    WickNode sequence("SequenceContainer", name);
    sequence.properties.Numbers("StretchFactor", {1})
        .Numbers("SequenceDuration", {s_.slideSeconds})
        .Numbers("SequenceIsPaused", {1});
    if (fades) {
      sequence.properties.Numbers("InitialColor", {1, 1, 1, fadeIn ? 0.0 : 1.0})
          .Numbers("FinalColor", {1, 1, 1, fadeIn ? 1.0 : 0.0});
    }
    return sequence.Bytes();
  }
  // A slide panel: the inner widget beside its two sequences (the screen moves the inner widget
  // into the sequence that plays).
  std::string Panel(const std::string& name, std::string inner, bool fades) const {
    WickNode panel = Stretched("StackContainer", name, {std::move(inner)});
    panel.children.push_back(Sequence("seq_in", true, fades));
    panel.children.push_back(Sequence("seq_out", false, fades));
    return panel.Bytes();
  }

  // The width of each side column, with a margin.
  static constexpr double kColumn = 180;

  std::vector<std::string> Side(bool boosters) const {
    const std::string kind = boosters ? "boosters" : "buddies";
    const std::string title = boosters ? "$STR_TEAM_BOOSTERS" : "$STR_TEAM_BUDDIES";
    // Every panel lies over the whole content (each is a child of the content's stack): its widget
    // keeps to the column at the content's left (the boosters) or right (the buddies) by a spring
    // beside it, and to its place in the column by the gap above it: the title at the top, the
    // button under it, the tab under both.
    const auto beside = [&](const std::string& name, std::string box, double height) {
      std::vector<std::string> children = {Stretched("HorizontalSpring", "spring").Bytes()};
      children.insert(boosters ? children.begin() : children.end(), std::move(box));
      return height > 0 ? Sized("HorizontalContainer", name, 170, height, std::move(children))
                        : Stretched("HorizontalContainer", name, std::move(children));
    };
    const auto column = [&](const std::string& name, double gap, const WickNode& row, bool fill) {
      std::vector<std::string> children;
      if (gap > 0) children.push_back(Gap("VerticalSpring", "gap", gap).Bytes());
      children.push_back(row.Bytes());
      if (!fill) children.push_back(Stretched("VerticalSpring", "rest").Bytes());
      return Stretched("VerticalContainer", name, std::move(children));
    };
    WickNode heading = Sized("StackContainer", "mc_title", 170, 30,
                             {Face("face", s_.panelSprite, 170, 30), Label("txt_lbl_" + kind, title, 150, 20),
                              Mark("mc_deco", s_.selectedSprite, 20, 6)});
    WickNode bg = column("mc_bg", 0, beside("row", heading.Bytes(), 30), false);
    std::string open =
        Button("btn_" + kind, 160, 36, {{"txt_lbl", boosters ? "$STR_TEAM_BOOSTERS_OPEN" : "$STR_TEAM_BUDDIES_OPEN"}});
    WickNode button = column("mc_btn", 30, beside("arc", std::move(open), 40), false);
    WickNode grid = Stretched("GridContainer", boosters ? "gc_booster_items" : "gc_buddy_items",
                              {boosters ? BoosterCard() : BuddyCard()});
    grid.properties.Numbers("ColumnCount", {2});
    // The grid grows downwards: the tab scrolls it vertically, so the tab's height does not follow it.
    WickNode scroll = Stretched("ScrollContainer", "sc1", {grid.Bytes()});
    scroll.properties.Enum("Direction", 1, "Vertical");
    WickNode items = Sized("VerticalContainer", "mc_items", 170, 100,
                           {Button("btn_close", 60, 24, {{"txt_lbl", "$STR_MENU_CLOSE"}}), scroll.Bytes()});
    WickNode tab = column("mc_tab", 30 + 40, beside("arc", items.Bytes(), 0), true);
    return {Panel("mc_" + kind + "_btn_bg", bg.Bytes(), false), Panel("mc_" + kind + "_btn", button.Bytes(), false),
            Panel("mc_" + kind + "_tab", tab.Bytes(), true)};
  }

  std::string BoosterCard() const {
    WickNode label = Sized("StackContainer", "mc_label", 70, 16,
                           {Movie("m_active", s_.activeSprite, 12, 12), Movie("m_passive", s_.passiveSprite, 12, 12),
                            Label("txt_lbl", "0", 60, 16)});
    std::vector<std::string> children = {Face("face", s_.cardSprite, 72, 72),
                                         Mark("mc_selected", s_.selectedSprite, 72, 72),
                                         Mark("mc_monitor", "", 72, 72),
                                         Movie("m_icon_item", "", 48, 48),
                                         Mark("mc_locked", s_.lockedSprite, 24, 24),
                                         Mark("mc_recommended", s_.selectedSprite, 16, 16),
                                         label.Bytes()};
    return Sized("ButtonContainer", "item_0", 72, 72, std::move(children)).Bytes();
  }

  std::string BuddyCard() const {
    std::vector<std::string> children = {Face("face", s_.cardSprite, 72, 72),
                                         Mark("mc_bg_equipped", s_.selectedSprite, 72, 72),
                                         Mark("mc_bg_selected", s_.selectedSprite, 72, 72),
                                         Mark("mc_bg_locked", s_.lockedSprite, 72, 72),
                                         Sized("StackContainer", "mc_icon", 56, 56).Bytes(),
                                         Mark("mc_recommended", s_.selectedSprite, 16, 16)};
    return Sized("ButtonContainer", "item_0", 72, 72, std::move(children)).Bytes();
  }

  std::string BoosterSlot(int index) const {
    WickNode item = Sized("StackContainer", "mc_icon_item", 40, 40, {Movie("item", "", 40, 40)});
    const std::string slotButton = Button(
        "btn_slot", 56, 56, {},
        {Mark("mc_icon_add", s_.addSprite, 24, 24), item.Bytes(), Mark("mc_icon_locked", s_.lockedSprite, 24, 24)});
    WickNode count = Sized("StackContainer", "mc_count", 40, 14,
                           {Label("txt_normal", "", 40, 14), Label("txt_selected", "", 40, 14)});
    WickNode content =
        Sized("StackContainer", "mc_content", 60, 76,
              {Mark("mc_bg_filled", s_.cardSprite, 60, 60), Mark("mc_frame_filled", s_.panelSprite, 60, 60),
               Mark("mc_bg_selected", s_.selectedSprite, 60, 60), Mark("mc_frame_selected", s_.selectedSprite, 60, 60),
               slotButton, count.Bytes(), Button("btn_remove", 16, 16, {{"txt_lbl", "x"}}),
               Mark("mc_replace", s_.addSprite, 16, 16)});
    char name[32];
    std::snprintf(name, sizeof(name), "slot_%d", index);
    return Sized("StackContainer", name, 60, 76, {content.Bytes()}).Bytes();
  }

  std::string BuddySlot(int index) const {
    WickNode item = Sized("StackContainer", "mc_icon_item", 44, 44);
    const std::string slotButton = Button(
        "btn_slot", 60, 60, {},
        {Mark("mc_bg_active", s_.selectedSprite, 60, 60), Mark("mc_icon_add", s_.addSprite, 24, 24), item.Bytes(),
         Mark("mc_icon_locked", s_.lockedSprite, 24, 24), Mark("mc_replace", s_.addSprite, 16, 16)});
    char name[32];
    std::snprintf(name, sizeof(name), "slot_%d", index);
    return Sized("StackContainer", name, 60, 76, {slotButton, Button("btn_remove", 16, 16, {{"txt_lbl", "x"}})})
        .Bytes();
  }

  std::string Arc() const {
    WickNode card =
        Sized("StackContainer", "char_0", 120, 160,
              {Face("face", s_.cardSprite, 120, 160), Sized("StackContainer", "mc_char", 110, 150).Bytes()});
    WickNode flow = Stretched("CoverFlowContainer", "cf_current_char", {card.Bytes()});
    flow.properties.Numbers("SpacingFactor", {2})
        .Numbers("ItemMainScale", {0.3})
        .Numbers("ItemHeightAspectRatio", {1.3})
        .Numbers("ColumnCount", {1})
        .Numbers("FadeBeginFactor", {20})
        .Numbers("FadeEndFactor", {100})
        .Numbers("FadeFloorFactor", {20});
    if (s_.carouselMarginPercent > 0) {
      const double m = s_.carouselMarginPercent;
      flow.properties.Enum("MarginsUnitType", 1, "Percents").Numbers("Margins", {m, m, m, m});
    }
    WickNode select = Sized(
        "HorizontalContainer", "mc_char_select", 300, 200,
        {Sized("StackContainer", "mc_prev_char", 30, 40, {Button("btn_prev_char", 30, 40, {{"txt_lbl", "<"}})}).Bytes(),
         flow.Bytes(),
         Sized("StackContainer", "mc_next_char", 30, 40, {Button("btn_next_char", 30, 40, {{"txt_lbl", ">"}})})
             .Bytes()});
    // The team lies over the whole content: its rows keep clear of the two side columns by gaps of
    // their width. The carousel's row takes the height left.
    select.properties.Numbers("StretchFactor", {1});
    WickNode selectRow = Stretched("HorizontalContainer", "mc_char_select_row",
                                   {Gap("HorizontalSpring", "left", kColumn).Bytes(), select.Bytes(),
                                    Gap("HorizontalSpring", "right", kColumn).Bytes()});
    WickNode type = Sized("HorizontalContainer", "mc_char_type", 60, 14,
                          {Mark("mc_speed", s_.activeSprite, 14, 14), Mark("mc_fly", s_.passiveSprite, 14, 14),
                           Mark("mc_power", s_.lockedSprite, 14, 14)});
    // The team badge is the button of the character's information.
    WickNode team =
        Sized("HorizontalContainer", "mc_team_type", 80, 14,
              {Mark("mc_hero", s_.activeSprite, 14, 14), Mark("mc_dark", s_.lockedSprite, 14, 14),
               Mark("mc_brennacks", s_.passiveSprite, 14, 14), Button("btn_char_info", 20, 14, {{"txt_lbl", "?"}})});
    WickNode badge = Sized("StackContainer", "arc_badge", 80, 14, {team.Bytes()});
    WickNode desc = Sized("VerticalContainer", "mc_char_desc", 140, 60,
                          {Label("txt_char_name", "", 140, 20), type.Bytes(), badge.Bytes()});
    // The ability's text takes the row's free width, so that it wraps into few lines.
    WickNode ability =
        Sized("StackContainer", "mc_char_ability_desc", 160, 60, {TextArea("txt_ability_desc", "", 160, 60, true)});
    ability.properties.Numbers("StretchFactor", {1});
    WickNode levelUpButton =
        Sized("StackContainer", "button", 110, 26,
              {Sized("StackContainer", "mc_lvl_up_btn", 110, 26, {Button("btn_level_up", 110, 26, {{"txt_price", ""}})})
                   .Bytes()});
    WickNode levelUp =
        Sized("VerticalContainer", "tc_level_up", 120, 60,
              {Label("txt_lvl", "", 120, 14), levelUpButton.Bytes(), Label("txt_duration", "", 120, 14)});
    WickNode bar = Sized("StackContainer", "ref_lvl_bar", 120, 60, {levelUp.Bytes()});
    WickNode buy =
        Sized("HorizontalContainer", "hc_buy_btn", 120, 30, {Button("btn_buy", 110, 26, {{"txt_price", ""}})});
    WickNode dataArc = Sized(
        "StackContainer", "arc", 130, 60,
        {buy.Bytes(), bar.Bytes(), Label("lbl_unlocked", "", 130, 20), Mark("max_level", s_.selectedSprite, 40, 14)});
    WickNode data =
        Sized("StackContainer", "mc_char_data", 130, 60, {Mark("mc_bg", s_.panelSprite, 130, 60), dataArc.Bytes()});
    // The description and the ability's text side by side (the screen finds the ability beside the
    // description), inside the information button's arc.
    WickNode descRow = Stretched("HorizontalContainer", "mc1", {desc.Bytes(), ability.Bytes()});
    WickNode infoButton = Stretched("StackContainer", "mc_char_info_btn",
                                    {Stretched("StackContainer", "arc", {descRow.Bytes()}).Bytes()});
    WickNode info = Sized("HorizontalContainer", "arc", 2 * kColumn + 430, 64,
                          {Gap("HorizontalSpring", "left", kColumn).Bytes(), infoButton.Bytes(), data.Bytes(),
                           Gap("HorizontalSpring", "right", kColumn).Bytes()});
    WickNode boosterSlots = Sized("HorizontalContainer", "mc_slots_boosters", 180, 76);
    for (int i = 0; i < 3; ++i) boosterSlots.children.push_back(BoosterSlot(i));
    WickNode buddySlots = Sized("HorizontalContainer", "mc_slots_buddies", 120, 76);
    for (int i = 0; i < 2; ++i) buddySlots.children.push_back(BuddySlot(i));
    WickNode slots = Sized("HorizontalContainer", "mc_slots_row", 300, 76,
                           {Stretched("HorizontalSpring", "left").Bytes(), boosterSlots.Bytes(), buddySlots.Bytes(),
                            Stretched("HorizontalSpring", "right").Bytes()});
    WickNode arc =
        Stretched("VerticalContainer", "arc_team",
                  {selectRow.Bytes(), info.Bytes(), slots.Bytes(), Mark("mc_hint_3", s_.selectedSprite, 10, 4)});
    WickNode team2 = Stretched("StackContainer", "mc_team", {arc.Bytes()});
    for (const char* name :
         {"seq_left_out", "seq_left_in", "seq_right_out", "seq_right_in", "seq_left_to_right", "seq_right_to_left"})
      team2.children.push_back(Sequence(name, true, false));
    return team2.Bytes();
  }

  std::string InfoPopup(bool boosters) const {
    WickNode arrows = Sized("HorizontalContainer", "mc_arrows", 120, 8);
    for (int i = 0; i < 3; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "arrow_%d", i);
      arrows.children.push_back(Face(name, s_.selectedSprite, 8, 8));
    }
    std::vector<std::string> children = {Face("face", s_.panelSprite, 200, 120), arrows.Bytes(),
                                         Label("txt_item_name", "", 180, 16)};
    if (boosters) children.push_back(Label("txt_item_stats", "", 180, 14));
    children.push_back(TextArea("txt_item_desc", "", 180, 40));
    children.push_back(Button("btn_close", 30, 16, {{"txt_lbl", "x"}}));
    // The buy and equip buttons lie in holders of their own size, so that they stay centred as the
    // bare buttons would.
    const auto holder = [this](const char* name, std::string child) {
      WickNode node = Sized("StackContainer", name, 70, 20, {std::move(child)});
      node.properties.Numbers("MaxSize", {70 * s_.unit, 20 * s_.unit});
      return node.Bytes();
    };
    std::string buyButton = Button("btn_buy", 70, 20, {{"txt_price", ""}});
    for (const char* name : {"mc_buy", "vc_buy", "arc", "sc1"}) buyButton = holder(name, std::move(buyButton));
    children.push_back(buyButton);
    children.push_back(holder("mc_equip", Button("btn_equip", 70, 20, {{"txt_lbl", "$STR_TEAM_EQUIP"}})));
    if (boosters)
      children.push_back(Button("btn_equipped", 70, 20, {{"txt_lbl", "$STR_TEAM_EQUIPPED"}}));
    else
      children.push_back(Label("lbl_unlock_description", "", 180, 14));
    children.push_back(Sized("StackContainer", "mc_equip_blocker", 70, 20).Bytes());
    WickNode content = Sized("VerticalContainer", "mc_content", 200, 120, std::move(children));
    WickNode hc = Sized("StackContainer", "hc", 200, 120, {content.Bytes()});
    return Sized("StackContainer", boosters ? "mc_booster_info_popup" : "mc_buddy_info_popup", 200, 120, {hc.Bytes()})
        .Bytes();
  }

 private:
  const TeamProfileLayoutStyle& s_;
};

}  // namespace

std::string TeamProfileFile(const TeamProfileLayoutStyle& style, const std::vector<std::string>& extraChildren) {
  const Builder b(style);
  // The content: the team in the middle, the boosters' column at its left and the buddies' at its
  // right, each panel a direct child of the content. "main" is a child of the scene's root (the
  // tutorial's paths start there), between the top bar's gap and the bottom row.
  WickNode content = b.Stretched("StackContainer", "mc_content");
  for (bool boosters : {true, false})
    for (std::string& panel : b.Side(boosters)) content.children.push_back(std::move(panel));
  content.children.push_back(b.Arc());
  WickNode main = b.Stretched("VerticalContainer", "main",
                              {b.Gap("VerticalSpring", "top_gap", style.topGap).Bytes(), content.Bytes(),
                               b.Gap("VerticalSpring", "bottom_gap", 30).Bytes()});
  WickNode bottom = b.Sized("HorizontalContainer", "mc_bottom_row", 300, 30,
                            {b.Sized("StackContainer", "mc_info_btn", 80, 28,
                                     {b.Button("btn_mission_info", 80, 28, {{"txt_lbl", "$STR_MISSION_INFO"}})})
                                 .Bytes(),
                             b.Stretched("HorizontalSpring", "middle").Bytes()});
  const std::string play = b.Button("btn_play", 90, 28, {{"txt_lbl", "$STR_PLAY"}});
  const bool playApart = style.playStripPercent > 0;
  if (!playApart) bottom.children.push_back(play);
  // Over the whole scene, its margins leave the strip at the bottom, where the button sits at the
  // right, centred across the strip.
  WickNode playStrip =
      b.Stretched("HorizontalContainer", "mc_play_btn", {b.Stretched("HorizontalSpring", "play_left").Bytes(), play});
  playStrip.properties.Enum("MarginsUnitType", 1, "Percents")
      .Numbers("Margins", {0, 0, 100 - style.playStripPercent, 0});
  WickNode column =
      b.Stretched("VerticalContainer", "layout", {b.Stretched("VerticalSpring", "above").Bytes(), bottom.Bytes()});
  // Input blockers until the buddy-use tutorial: one sensor over the team, its slots and tabs. The
  // bottom row stays free, so that a player the tutorial has not met yet can still start the run.
  WickNode blockers = b.Stretched(
      "VerticalContainer", "blockers",
      {b.Stretched("Sensor", "blocker_0").Bytes(), b.Sized("StackContainer", "blocker_gap", 1, 30).Bytes()});
  WickNode scene("StackContainer", "default");
  if (!style.backdropSprite.empty()) {
    WickNode backdrop("Label", "backdrop");
    backdrop.properties.Path("Background", style.backdropSprite);
    scene.children.push_back(backdrop.Bytes());
  }
  // The bottom row over the content, so that it takes its taps first.
  scene.children.push_back(main.Bytes());
  scene.children.push_back(column.Bytes());
  if (playApart) scene.children.push_back(playStrip.Bytes());
  for (std::string node : {b.InfoPopup(true), b.InfoPopup(false), blockers.Bytes()}) scene.children.push_back(node);
  for (const std::string& child : extraChildren) scene.children.push_back(child);
  return WickFile({scene.Bytes()}, "team_profile");
}

}  // namespace testkit
