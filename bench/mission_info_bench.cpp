// The mission pop-up's content: the mission panel (title, name, description, level kind) and three
// goal rows, filled into fresh copies of the content's widget tree, 1 000 at a time.
//   MissionInfo/PanelAndRows   MissionInfoPanel::Bind, FillMissionTitle and FillLevelKind, then
//                              MissionGoalRow::Bind and SetGoal for three goals (collect 1 500
//                              rings; a distance of 500 m in 60 s; defeat 20 enemies as a Fly runner)
//   MissionInfo/DirectCalls    the anchor: the same texts and icons set on the widgets by direct
//                              calls (found by name, no rebuilt objective line, no label fitting)
// The trees are copied from one template outside the timing. Over the fake video driver; nothing is
// drawn. The closing figure is the ratio of the two.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "GUI/HUD/HudText.h"
#include "GUI/Missions/MissionGoalRow.h"
#include "GUI/Missions/MissionInfoPanel.h"
#include "GameLevel/LevelDefinition.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "testkit/FakeVideo.h"
#include "testkit/GuiFixture.h"
#include "text/SafeFormat.h"

namespace {

// One iteration fills this many copies, and SetItemsProcessed multiplies by the same constant, so
// the item rate counts whole contents, not rows or texts.
constexpr int kContents = 1000;

// Children are added only when T derives from WidgetContainer. The test is made at compile time,
// so AddChild is never instantiated for a leaf type, and a child list passed to a leaf is ignored.
template <class T>
std::shared_ptr<T> Make(const char* name, std::initializer_list<std::shared_ptr<Widget>> children = {}) {
  auto widget = std::make_shared<T>();
  widget->SetName(kiv::String(name));
  if constexpr (std::is_base_of_v<WidgetContainer, T>) {
    for (const std::shared_ptr<Widget>& child : children) widget->AddChild(child);
  }
  return widget;
}

std::shared_ptr<StackContainer> Objective(int n) {
  auto objective = Make<ScrollContainer>(
      "mc_objective",
      {Make<LabelWidget>("Goal"), Make<LabelWidget>("value"), Make<LabelWidget>("meter"), Make<LabelWidget>("goal for"),
       Make<LabelWidget>("goal time"), Make<LabelWidget>("goal seconds"), Make<LabelWidget>("goal using")});
  // DirectCalls takes icon_ring, icon_enemy and icon_timer from these widgets, so those names have
  // to stay in kIconNames.
  for (const char* icon : MissionGoalRow::kIconNames) objective->AddChild(Make<MovieWidget>(icon));
  // The formatted name is a temporary that lives until the end of the whole return expression, so
  // the pointer from CStr() stays valid during the Make call.
  return Make<StackContainer>(
      kiv::SafeFormat("objective_%d", n).CStr(),
      {Make<StackContainer>("ref_item", {Make<StackContainer>("mc_index", {Make<LabelWidget>("txt_index")}),
                                         Make<MovieWidget>("bg_star"), Make<MovieWidget>("bg_completed"), objective})});
}

// Every name looked up by DirectCalls and Filled has to exist in this tree, because their results
// are used without a null test. The three objectives are numbered from 0 to match the
// "objective_%d" lookups in both benchmarks.
std::shared_ptr<WidgetContainer> Content() {
  auto kinds = Make<StackContainer>(
      "mc_kinds", {Make<MovieWidget>("m_finite"), Make<MovieWidget>("m_infinite"), Make<MovieWidget>("m_looped"),
                   Make<MovieWidget>("m_boss"), Make<LabelWidget>("txt_laps"), Make<LabelWidget>("txt_finite"),
                   Make<LabelWidget>("txt_infinite"), Make<LabelWidget>("txt_looped"), Make<LabelWidget>("txt_boss")});
  return Make<StackContainer>(
      "mc_content",
      {Make<LabelWidget>("txt_caption"), Make<LabelWidget>("txt_caption_1"), Make<LabelWidget>("txt_location"),
       Make<TextAreaWidget>("txt_level_description"),
       Make<StackContainer>("mc_level_info",
                            {Make<LabelWidget>("txt_level_name"), Make<LabelWidget>("txt_level_name_1"),
                             Make<StackContainer>("mc_level_type"), Make<StackContainer>("mc_txt_level_type")}),
       kinds, Make<StackContainer>("mc_objectives", {Objective(0), Objective(1), Objective(2)})});
}

// The types used here (0, 3 and 5) also index the key table in DirectCalls, where the entries
// between them are empty. A goal of another type needs its key there as well.
std::vector<StarGoal> Goals() {
  std::vector<StarGoal> goals(3);
  goals[0].type = 0;
  goals[0].n = 1500;
  goals[1].type = 3;
  goals[1].n = 500;
  goals[1].timeS = 60;
  goals[2].type = 5;
  goals[2].n = 20;
  goals[2].characterType = 1;
  return goals;
}

// Members are built in declaration order and destroyed in reverse, so the video driver and the GUI
// objects exist before the template tree is made and outlive it.
struct Fixture {
  testkit::FakeVideo video;
  testkit::GuiObjects objects;
  std::shared_ptr<WidgetContainer> content = Content();
  std::vector<StarGoal> goals = Goals();

  std::vector<std::shared_ptr<WidgetContainer>> Copies() const {
    std::vector<std::shared_ptr<WidgetContainer>> copies;
    copies.reserve(kContents);
    for (int i = 0; i < kContents; ++i) copies.push_back(std::static_pointer_cast<WidgetContainer>(content->Clone()));
    return copies;
  }
};

// The cast is unchecked: T must match the type the name was given in Content. The returned pointer
// owns nothing and is valid only while the tree keeps the widget.
template <class T>
T* Find(const WidgetContainer* root, const char* name) {
  return static_cast<T*>(root->FindDescendant(kiv::String(name)).get());
}

// Both fills leave the laps and the third goal's number written.
bool Filled(const WidgetContainer& content) {
  // The name "value" occurs in each objective, so the search is narrowed to objective_2 first. The
  // expected texts are the lap count 3 that both fills use and the 20 set in goals[2].n.
  return Find<LabelWidget>(&content, "txt_laps")->GetText().View() == "3" &&
         Find<LabelWidget>(Find<WidgetContainer>(&content, "objective_2"), "value")->GetText().View() == "20";
}

void PanelAndRows(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    state.PauseTiming();
    // Filling changes a tree, so each iteration takes new copies. They are released at the end of
    // the loop body with the timer running, here and in DirectCalls alike.
    std::vector<std::shared_ptr<WidgetContainer>> copies = f.Copies();
    state.ResumeTiming();
    for (const std::shared_ptr<WidgetContainer>& content : copies) {
      MissionInfoPanel panel;
      panel.Bind(content);
      panel.FillMissionTitle(7);
      // These arguments must agree with the constants in DirectCalls, which shows the looped
      // widgets and writes 3 laps; the 7 above is likewise the mission number in its text keys.
      panel.FillLevelKind(1, 3);
      const auto objectives =
          std::static_pointer_cast<WidgetContainer>(content->FindDescendant(kiv::String("mc_objectives")));
      std::vector<MissionGoalRow> rows(3);
      for (int i = 0; i < 3; ++i) {
        // The widget names count from 0 and the bound number from 1, so objective_0 is bound as 1
        // and objective_2 as 3.
        rows[static_cast<std::size_t>(i)].Bind(
            std::static_pointer_cast<WidgetContainer>(objectives->FindChild(kiv::SafeFormat("objective_%d", i))),
            i + 1);
        rows[static_cast<std::size_t>(i)].SetGoal(f.goals[static_cast<std::size_t>(i)]);
      }
      benchmark::DoNotOptimize(rows.data());
    }
    // Only the last copy is checked, which keeps the check to a few lookups for 1 000 fills.
    if (!Filled(*copies.back())) state.SkipWithError("the content was not filled");
  }
  state.SetItemsProcessed(state.iterations() * kContents);
}

// The values PanelAndRows passes as arguments are written out here as constants, so a change to
// the mission, level kind or goals in one benchmark has to be repeated in the other for the ratio
// to keep its meaning.
void DirectCalls(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::shared_ptr<WidgetContainer>> copies = f.Copies();
    state.ResumeTiming();
    for (const std::shared_ptr<WidgetContainer>& content : copies) {
      const WidgetContainer* root = content.get();
      const kiv::String title = hud_text::Format("STR_FORMAT_MISSION_NUMBER", 7);
      Find<LabelWidget>(root, "txt_caption")->SetText(title);
      Find<LabelWidget>(root, "txt_caption_1")->SetText(title);
      // Mission 7 gives the key STR_MISSION_NAME_7, whose text goes to both name labels.
      const kiv::String name = hud_text::Lookup(kiv::SafeFormat("STR_MISSION_NAME_%d", 7).CStr());
      Find<LabelWidget>(root, "txt_level_name")->SetText(name);
      Find<LabelWidget>(root, "txt_level_name_1")->SetText(name);
      Find<TextAreaWidget>(root, "txt_level_description")
          ->SetText(hud_text::Lookup(kiv::SafeFormat("STR_MISSION_DESC_%d", 7).CStr()));
      for (const char* hidden : {"m_finite", "m_infinite", "m_boss", "txt_finite", "txt_infinite", "txt_boss"})
        Find<Widget>(root, hidden)->SetVisible(false);
      for (const char* shown : {"m_looped", "txt_looped", "txt_laps"}) Find<Widget>(root, shown)->SetVisible(true);
      Find<LabelWidget>(root, "txt_laps")->SetText(kiv::SafeFormat("%d", 3));
      const WidgetContainer* objectives = Find<WidgetContainer>(root, "mc_objectives");
      for (int i = 0; i < 3; ++i) {
        const StarGoal& goal = f.goals[static_cast<std::size_t>(i)];
        // Later searches start from this row, since the label and icon names repeat in all three
        // objectives.
        const auto* item =
            static_cast<const WidgetContainer*>(objectives->FindChild(kiv::SafeFormat("objective_%d", i)).get());
        Find<LabelWidget>(item, "txt_index")->SetText(kiv::SafeFormat("%d", i + 1));
        Find<Widget>(item, "bg_completed")->SetVisible(false);
        // Indexed by goal type: the second goal has type 3 and takes STR_GOAL_DISTANCE.
        const char* const keys[] = {"STR_GOAL_COLLECT", "", "", "STR_GOAL_DISTANCE", "", "STR_GOAL_KILL"};
        Find<LabelWidget>(item, "Goal")->SetText(hud_text::Lookup(keys[goal.type]));
        LabelWidget* value = Find<LabelWidget>(item, "value");
        value->SetText(hud_text::Number(goal.n));
        // The label's icon is the movie of an icon widget in the same row.
        value->SetIcon(Find<MovieWidget>(item, goal.type == 0 ? "icon_ring" : "icon_enemy")->GetMovie());
        // A time of 0 leaves both time labels as they were cloned; the second goal, with 60, gets
        // the text "60" and the timer icon.
        if (goal.timeS != 0) {
          Find<LabelWidget>(item, "goal time")->SetText(kiv::SafeFormat("%d", goal.timeS));
          Find<LabelWidget>(item, "goal seconds")->SetIcon(Find<MovieWidget>(item, "icon_timer")->GetMovie());
        }
      }
      benchmark::DoNotOptimize(root);
    }
    if (!Filled(*copies.back())) state.SkipWithError("the content was not filled");
  }
  state.SetItemsProcessed(state.iterations() * kContents);
}

}  // namespace

// Both report milliseconds for 1 000 contents, so a reading of 5 ms means 5 microseconds a
// content, and the two can be divided directly.
BENCHMARK(PanelAndRows)->Name("MissionInfo/PanelAndRows")->Unit(benchmark::kMillisecond);
BENCHMARK(DirectCalls)->Name("MissionInfo/DirectCalls")->Unit(benchmark::kMillisecond);
