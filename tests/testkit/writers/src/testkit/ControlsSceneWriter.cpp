/*
 * Assembles the node tree of a controls screen from the inside out: each part is turned into bytes
 * first and then handed to its parent as a child. A node whose name is in the options' leaveOut
 * set becomes an empty string, which the parent skips, so its whole subtree goes with it.
 * ControlsScene stacks the touch sensor, the heads-up display, the pause button, the boss bar and
 * the fade screen under one root, in that order.
 */
#include "testkit/ControlsSceneWriter.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace testkit {

namespace {

// Stateless apart from the options: the methods are const and return finished bytes, so parts can
// be built in any order.
class Builder {
 public:
  explicit Builder(const ControlsSceneOptions& options) : o_(options) {}

  // A node of a type with children; null bytes (left out) are skipped.
  std::string Node(const char* type, const std::string& name, std::initializer_list<std::string> children = {},
                   WickProperties properties = WickProperties()) const {
    // Matching is by name alone, whatever the type or place. Names repeat across the scene, so
    // leaving out "txt_value", for example, removes it from the rings counter, both lap boxes and
    // the rings bank at once.
    if (o_.leaveOut.count(name) != 0) return std::string();
    WickNode node(type, name);
    node.properties = std::move(properties);
    for (const std::string& child : children)
      if (!child.empty()) node.children.push_back(child);
    return node.Bytes();
  }
  std::string Box(const std::string& name, std::initializer_list<std::string> children = {}) const {
    return Node("StackContainer", name, children);
  }
  // Visible is written only for a hidden sequence; otherwise the property is absent and not set to
  // 1. Label and Counter do the same.
  std::string Sequence(const std::string& name, std::initializer_list<std::string> children = {},
                       bool hidden = false) const {
    WickProperties p;
    p.Numbers("SequenceDuration", {o_.sequenceSeconds}).Numbers("SequenceIsPaused", {1});
    if (hidden) p.Numbers("Visible", {0});
    return Node("SequenceContainer", name, children, p);
  }
  std::string Label(const std::string& name, bool visible = true) const {
    WickProperties p;
    // The text's line, not only its letters, fits the label's height.
    p.Enum("VerticalTextPolicy", 2, "Fit");
    if (!o_.textStyle.empty()) p.Path("TextStyle", o_.textStyle);
    if (!visible) p.Numbers("Visible", {0});
    return Node("Label", name, {}, p);
  }
  // A counter's label with its icon on the left over the counters' panel (each when given).
  std::string Counter(const std::string& name, const std::string& icon, bool visible = true) const {
    WickProperties p;
    p.Enum("VerticalTextPolicy", 2, "Fit");
    if (!o_.textStyle.empty()) p.Path("TextStyle", o_.textStyle);
    if (!visible) p.Numbers("Visible", {0});
    if (!icon.empty()) p.Path("Icon", icon).Enum("IconLocation", 0, "Left").Numbers("Spacing", {1});
    if (!o_.counterPanel.empty()) p.Path("Background", o_.counterPanel);
    return Node("Label", name, {}, p);
  }
  // A small count in the bottom right corner of its box (the small style when given).
  std::string Count(const std::string& name) const {
    WickProperties p;
    p.Enum("VerticalTextPolicy", 2, "Fit");
    // Without a small style the count falls back to the normal one, and then gets no corner
    // alignment either, since that goes with the small style.
    const std::string& style = o_.smallTextStyle.empty() ? o_.textStyle : o_.smallTextStyle;
    if (!style.empty()) p.Path("TextStyle", style);
    if (!o_.smallTextStyle.empty()) p.Enum("Alignment", 96, "BottomRight");
    return Node("Label", name, {}, p);
  }
  // The minimum size gives the node its room and the zero stretch factor keeps it from taking a
  // share of the spare space, which is left to the springs beside it.
  std::string Fixed(const char* type, const std::string& name, double w, double h,
                    std::initializer_list<std::string> children = {}) const {
    WickProperties p;
    p.Numbers("MinSize", {w, h}).Numbers("StretchFactor", {0});
    return Node(type, name, children, p);
  }
  // Every spring made here is named "rest", so leaving out that name drops them all and the fixed
  // parts lose the filler that holds them in place.
  std::string Spring(const char* type) const {
    WickProperties p;
    p.Numbers("StretchFactor", {1});
    return Node(type, "rest", {}, p);
  }

  // One progress bar with its icons, three stars and three bar segments. The normal and the
  // disabled icon holders contain the same seven child names, so an icon can be found only by way
  // of its holder.
  std::string GoalBar(const std::string& name) const {
    auto icons = [&](const char* holder) {
      return Box(holder,
                 {Box("m_collect_x_rings"), Box("m_perfect_run"), Box("m_defeat_boss_taking_no_damage"),
                  Box("m_reach_distance"), Box("m_kill_x_enemies"), Box("m_collect_all_rings"), Box("m_defeat_boss")});
    };
    // The number is on the outer box alone. Inside, every star uses the same names, so a search
    // for "mc_star" or "txt_enabled" has to start from "mc_star_0", "mc_star_1" or "mc_star_2".
    auto star = [&](int n) {
      return Box("mc_star_" + std::to_string(n),
                 {Box("mc_star", {Sequence("sc_completed"), Box("mc_disabled"), Sequence("sc_failed")}),
                  Sequence("sc_star_glow"), Box("mc_text", {Label("txt_enabled"), Label("txt_disabled")})});
    };
    auto segment = [&](int n) {
      return Node("HorizontalContainer", "hc_progress_bar_" + std::to_string(n),
                  {Box("g_current"), Box("hs_spring"), Sequence("sc_hide", {Node("Movie", "m1")})});
    };
    return Box(name, {icons("mc_mission_icon"), icons("mc_mission_icon_disabled"),
                      Box("mc_icon_bg", {Box("m_bg_active"), Box("m_bg_failed"), Box("m_bg_disabled")}),
                      Box("mc_stars", {star(0), star(1), star(2)}),
                      Box("mc_progress_bars", {segment(0), segment(1), segment(2)})});
  }

  // The goal item of an objective row: its index and marks, and the objective line's labels and
  // icon movies.
  std::string GoalItem() const {
    return Box(
        "ref_item",
        {Box("mc_index", {Label("txt_index")}), Node("Movie", "bg_star"), Node("Movie", "bg_completed"),
         Node("ScrollContainer", "mc_objective",
              {Label("Goal"), Label("value"), Label("meter"), Label("goal for"), Label("goal time"),
               Label("goal seconds"), Label("goal using"), Node("Movie", "icon_distance"), Node("Movie", "icon_ring"),
               Node("Movie", "icon_enemy"), Node("Movie", "icon_finish"), Node("Movie", "icon_boss"),
               Node("Movie", "icon_timer"), Node("Movie", "icon_perfect_run"), Node("Movie", "icon_perfect_boss")})});
  }

  // Rows and booster slots are built first, since loops produce them, and then the top row and the
  // column that holds everything. The booster timer is not part of the column but a second layer
  // of the stack.
  std::string Hud() const {
    std::vector<std::string> rows;
    for (int i = 0; i < 3; ++i) {
      // The name "mc_objective" is used again on the sequence within the row and on the scroll
      // container in its goal item. Leaving it out therefore empties the rows but keeps the
      // numbered boxes.
      rows.push_back(Box("mc_objective_" + std::to_string(i),
                         {Sequence("mc_objective", {GoalItem()}), Sequence("sc_goal_1"), Sequence("sc_goal_2"),
                          Sequence("sc_star_1"), Sequence("sc_star_2")}));
    }
    std::vector<std::string> boosters;
    // A count of zero or less gives no slots, yet the "mc_boosters" row itself is still written.
    for (int i = 0; i < o_.boosterButtons; ++i) {
      const std::string name = "mc_booster_" + std::to_string(i);
      // The width alone switches to slots of fixed size; the height is ignored while the width is
      // zero.
      if (o_.boosterSlotWidth > 0)
        boosters.push_back(Fixed("StackContainer", name, o_.boosterSlotWidth, o_.boosterSlotHeight,
                                 {Node("Button", "btn_booster"), Count("txt_count")}));
      else
        boosters.push_back(Box(name, {Node("Button", "btn_booster"), Count("txt_count")}));
    }
    // Fixed slots do not stretch, so a spring after them takes the width that is left over. Plain
    // boxes get none.
    if (o_.boosterSlotWidth > 0) boosters.push_back(Spring("HorizontalSpring"));
    auto pulse = [&](const char* name) { return Box(name, {Sequence("sc_in"), Sequence("sc_out"), Box("content")}); };
    // Three blocks of fixed size, 24, 20 and 40 wide and all 8 high, followed by a spring for the
    // rest of the width. The boosted counters lie in the same stack as the normal ones and start
    // hidden, so the two do not show on top of each other.
    const std::string top =
        Node("HorizontalContainer", "top_row",
             {Fixed("StackContainer", "mc_rings_collected", 24, 8,
                    {Counter("txt_value", o_.ringIcon), Counter("txt_value_boosted", o_.ringIcon, false)}),
              Fixed("StackContainer", "mc_timer", 20, 8,
                    {Box("mc_timer_normal", {Label("txt_timer_normal")}),
                     Box("mc_txt_timer_red", {Label("txt_timer_red"), Sequence("sc_timer_red")}),
                     Box("mc_timer_frozen", {Label("txt_timer_frozen")})}),
              Fixed("VerticalContainer", "mc_distance", 40, 8,
                    {Box("mc_marker", {Node("Slider", "slider_progress")}),
                     Box("hc_bg", {Box("mc_line"), Box("mc_distance_circle"),
                                   Box("mc_mission_type", {Box("mission_type_finite"), Box("mission_type_looped"),
                                                           Box("mission_type_infinite"), Count("tc_laps")})}),
                     Box("mc_meters", {Counter("distance_text", o_.distanceIcon),
                                       Counter("distance_text_boosted", o_.distanceIcon, false)})}),
              Spring("HorizontalSpring")},
             WickProperties().Numbers("StretchFactor", {0}));
    // Node takes its children as an initializer list, which cannot be filled from a vector, so
    // this node and the booster row are built by hand. That bypasses the leaveOut test in Node,
    // which is why the column below repeats it for these two names.
    WickNode objectives("StackContainer", "mc_objectives");
    for (const std::string& row : rows)
      if (!row.empty()) objectives.children.push_back(row);
    WickNode boosterBox("HorizontalContainer", "mc_boosters");
    // The minimum height of 8 keeps the row's place in the column even when it has no slots.
    boosterBox.properties.Numbers("StretchFactor", {0}).Numbers("MinSize", {0, 8});
    for (const std::string& b : boosters)
      if (!b.empty()) boosterBox.children.push_back(b);
    // The three arrangements under "mc_progress" reuse the bar names: "progress_bar_1" and
    // "progress_bar_2" occur in two of them, and so does "progress_bar_3". Code that looks for a
    // bar must go through its arrangement first. The closing spring takes the height that the
    // parts above leave.
    const std::string column = Node(
        "VerticalContainer", "hud_column",
        {top,
         Fixed(
             "StackContainer", "mc_progress", 60, 8,
             {Box("mc_3_separated", {GoalBar("progress_bar_1"), GoalBar("progress_bar_2"), GoalBar("progress_bar_3")}),
              Box("mc_2_plus_1", {GoalBar("progress_bar_1"), GoalBar("progress_bar_2")}),
              Box("mc_3_in_1", {GoalBar("progress_bar_3")})}),
         o_.leaveOut.count("mc_objectives") ? std::string() : objectives.Bytes(),
         Fixed("StackContainer", "mc_lap_counter", 20, 6, {Label("txt_value")}),
         Fixed("StackContainer", "mc_lap_label", 20, 6, {Label("txt_value")}),
         Sequence("sc_rings_bank",
                  {Sequence("sc_hide"), Node("MarginContainer", "mc_rings_bank", {Counter("txt_value", o_.scoreIcon)})},
                  o_.ringsBankStartsHidden),
         Sequence("sc_bonus_item", {Node("MarginContainer", "mc_bonus_item")}),
         Box("sc_zero_rings_frame",
             {pulse("mc_rings"), pulse("mc_top"), pulse("mc_bottom"), pulse("mc_left"), pulse("mc_right")}),
         Node("HorizontalContainer", "mc_skill_progress_bar",
              {Box("g_current"), Box("hs_spring"), Sequence("sc_hide", {Node("Movie", "m1")})}),
         Box("booster_notification", {Label("booster_notification_text")}),
         o_.leaveOut.count("mc_boosters") ? std::string() : boosterBox.Bytes(), Spring("VerticalSpring")});
    // The counters' column, and over it the booster timer's frame across the whole screen.
    return Node("StackContainer", "sc_hud", {column, BoosterTimer()});
  }

  // The booster timer, hidden until a timed booster runs: its bar (shown only, never touched) in a
  // child a fifth of the screen wide and high, placed by the four springs around it.
  std::string BoosterTimer() const {
    // Puts "booster_timer_" in front of the name, so leaveOut has to hold the full form, such as
    // "booster_timer_vs_child".
    auto spring = [&](const char* type, const std::string& name, double factor,
                      std::initializer_list<std::string> children = {}) {
      return Node(type, "booster_timer_" + name, children, WickProperties().Numbers("StretchFactor", {factor}));
    };
    // The stretch factors 1, 0.5 and 1 add up to 2.5, so the middle part gets 0.5 / 2.5, a fifth.
    // The same three factors apply to the height in the column below.
    const std::string across =
        spring("HorizontalContainer", "vs_child", 0.5,
               {spring("HorizontalSpring", "hs_left", 1.0),
                spring("StackContainer", "hs_child", 0.5,
                       {Node("Progress", "booster_timer_progress_bar", {}, WickProperties().Numbers("Enabled", {0}))}),
                spring("HorizontalSpring", "hs_right", 1.0)});
    return Node("VerticalContainer", "booster_timer",
                {spring("VerticalSpring", "vs_up", 1.0), across, spring("VerticalSpring", "vs_down", 1.0)},
                WickProperties().Numbers("Visible", {0}));
  }

  // The spring ahead of the button pushes it to the right end of the row, and the one under the
  // row keeps the row at the top. The faces are written only when given, so without them the
  // button has no background properties.
  std::string Pause() const {
    WickProperties button;
    button.Numbers("MinSize", {12, 8});
    if (!o_.pauseFace.empty()) button.Path("DefaultBackground", o_.pauseFace);
    if (!o_.pausePressedFace.empty()) button.Path("PressedBackground", o_.pausePressedFace);
    const std::string pause = Fixed("StackContainer", "mc_pause", 12, 8, {Node("Button", "btn_pause", {}, button)});
    return Node("VerticalContainer", "pause_column",
                {Node("HorizontalContainer", "pause_row", {Spring("HorizontalSpring"), pause},
                      WickProperties().Numbers("StretchFactor", {0})),
                 Spring("VerticalSpring")});
  }

  // The grid and the two life boxes are written empty, as named places without content.
  std::string BossBar() const {
    return Node("HorizontalContainer", "hc_boss_bar",
                {Box("arc_deco_left"), Box("mc_life", {Node("GridContainer", "gc_1")}), Box("arc_deco_right"),
                 Box("life_1"), Box("life_2")});
  }

 private:
  // A reference, not a copy: the options must outlive the builder, as they do in ControlsScene,
  // where it is a local.
  const ControlsSceneOptions& o_;
};

}  // namespace

// Later children lie over earlier ones, so the sensor comes first, beneath the buttons, and the
// fade screen last, above everything. The root is built directly, so leaveOut cannot remove it.
WickNode ControlsScene(const ControlsSceneOptions& options) {
  WickNode root("StackContainer", "controls");
  const Builder b(options);
  // The sensor and the fade screen do not go through Builder, so their names are checked against
  // leaveOut here.
  if (!options.leaveOut.count("action_sensor")) root.children.push_back(WickNode("Sensor", "action_sensor").Bytes());
  for (const std::string& part : {b.Hud(), b.Pause(), b.BossBar()})
    if (!part.empty()) root.children.push_back(part);
  if (!options.leaveOut.count("fade_screen")) {
    WickNode fade("Gradient", "fade_screen");
    fade.properties.Enum("GradientMode", 0, "Flat").Colour("FlatColor", 0, 0, 0, 1);
    root.children.push_back(fade.Bytes());
  }
  return root;
}

}  // namespace testkit
