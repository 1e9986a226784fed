// The objective line of a star goal: which labels it is built from and in which order, their texts
// and inline icons, the marks, and what a row keeps across goals and bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../HUD/HudTree.h"
#include "GUI/Missions/MissionGoalHooks.h"
#include "GUI/Missions/MissionGoalRow.h"
#include "GameLevel/LevelDefinition.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/MountedDir.h"
#include "testkit/TextsWriter.h"
#include "text/Locale.h"

namespace {

using hud_test::Get;
using hud_test::Make;

// The icon movies carry their slot in the sprite's colour, so a label's icon tells its slot.
constexpr std::uint32_t kIconTag = 0xFF000100u;

// Gives slot 0 the colour 0xFF000100, slot 1 the colour 0xFF000101 and so on. IconSlot turns the
// colour back into the slot.
std::shared_ptr<MovieWidget> Icon(std::uint32_t slot) {
  auto movie = Make<MovieWidget>(MissionGoalRow::kIconNames[slot]);
  SpriteDesc sprite;
  sprite.colour = kIconTag + slot;
  movie->SetMovie(sprite);
  return movie;
}

// A goal item as the scenes' template gives it.
std::shared_ptr<StackContainer> GoalItem() {
  auto objective = Make<ScrollContainer>(
      "mc_objective",
      {Make<LabelWidget>("Goal"), Make<LabelWidget>("value"), Make<LabelWidget>("meter"), Make<LabelWidget>("goal for"),
       Make<LabelWidget>("goal time"), Make<LabelWidget>("goal seconds"), Make<LabelWidget>("goal using")});
  // The icons go in behind the seven labels as ordinary children, so the row has to take them out
  // before the line holds labels alone.
  for (std::uint32_t i = 0; i < MissionGoalRow::kIconCount; ++i) objective->AddChild(Icon(i));
  return Make<StackContainer>(
      "row",
      {Make<StackContainer>("ref_item", {Make<StackContainer>("mc_index", {Make<LabelWidget>("txt_index")}),
                                         Make<MovieWidget>("bg_star"), Make<MovieWidget>("bg_completed"), objective})});
}

// The defaults, character 10 with type 4, put no runner on the line. Changing either one, to type
// 1 or to character 6 for example, adds the "goal using" label.
StarGoal Goal(std::int32_t type, std::int32_t n, std::int32_t timeS = 0, std::int32_t character = 10,
              std::int32_t characterType = 4) {
  StarGoal goal;
  goal.type = type;
  goal.n = n;
  goal.timeS = timeS;
  // Derived from the limit so that the two fields cannot disagree: 0 seconds means no limit, 60
  // seconds means there is one.
  goal.noTime = timeS == 0;
  goal.characterId = character;
  goal.characterType = characterType;
  return goal;
}

// The line as "name" or, for the trailing space label, "' '".
std::vector<std::string> Line(const MissionGoalRow& row) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < row.objective->GetChildCount(); ++i) {
    // The cast is unchecked and relies on SetGoal having run, after which the container holds
    // labels alone. On a fresh goal item it would also read the icon movies as labels.
    const auto* label = static_cast<const LabelWidget*>(row.objective->GetChildAt(i).get());
    // A label without a name is given by its text in quotes, so the closing space shows up as "'
    // '" in the expected lines.
    names.push_back(label->GetName().IsEmpty() ? "'" + std::string(label->GetText().View()) + "'"
                                               : std::string(label->GetName().View()));
  }
  return names;
}

// The slot of a label's icon (-1 for none).
int IconSlot(const LabelWidget& label) {
  // Const is dropped just to call GetIcon; the label is read and not changed.
  LabelWidget& l = const_cast<LabelWidget&>(label);
  const std::uint32_t colour = l.GetIcon().colour;
  // Colours outside the tagged range mean no icon from this test: 0xFF000102 gives 2, while plain
  // white lies above the range and gives -1.
  return colour >= kIconTag && colour < kIconTag + MissionGoalRow::kIconCount ? static_cast<int>(colour - kIconTag)
                                                                              : -1;
}

// Gives each test a text table in which a goal's text is the tail of its key, so the expected
// texts show which key the row chose.
class MissionGoalRowTest : public testkit::MountedDirTest {
 protected:
  MissionGoalRowTest() {
    testkit::TextsWriter writer;
    // The first nine characters, "STR_GOAL_", are cut off to make the text: "STR_GOAL_KILL" reads
    // "KILL".
    for (const char* key : {"STR_GOAL_COLLECT", "STR_GOAL_PERFECT_RUN", "STR_GOAL_BOSS_NO_DAMAGE", "STR_GOAL_DISTANCE",
                            "STR_GOAL_FINISH_LEVEL", "STR_GOAL_KILL", "STR_GOAL_TRIGGER_BONUS_LEVEL",
                            "STR_GOAL_COLLECT_ALL", "STR_GOAL_KILL_BOSS"})
      writer.Add(key, std::string(key).substr(9).c_str());
    File("en.texts", writer.Bytes());
    // Comes after the file is written, because setting the locale is what reads the table.
    objects_.localization->SetLocale(kiv::Locale::Parse("en"), true, true);
  }

  // Declared before the GUI objects, so it is made before them and destroyed after them.
  testkit::FakeVideo video_;
  testkit::GuiObjects objects_;
};

TEST_F(MissionGoalRowTest, TheLineHoldsTheLabelsTheGoalNeedsInOrderWithTheIconOfItsKind) {
  struct Case {
    const char* what;
    StarGoal goal;
    std::vector<std::string> line;
    const char* text;  // the goal label's text
    // The label that carries the icon need not be on the line. Collecting with a number of 0
    // leaves "value" out, yet the icon still sits on that label.
    const char* iconLabel;
    // A slot of kIconNames, or -1 for a goal kind that shows no icon.
    int icon;
  } cases[] = {
      {"collect 1500 rings", Goal(0, 1500), {"Goal", "value", "' '"}, "COLLECT", "value", MissionGoalRow::kRingIcon},
      {"collect without a number", Goal(0, 0), {"Goal", "' '"}, "COLLECT", "value", MissionGoalRow::kRingIcon},
      {"distance in 60 s",
       Goal(3, 500, 60),
       {"Goal", "value", "meter", "goal for", "goal time", "goal seconds", "' '"},
       "DISTANCE",
       "meter",
       MissionGoalRow::kDistanceIcon},
      {"perfect run", Goal(1, 0), {"Goal", "' '"}, "PERFECT_RUN", "Goal", MissionGoalRow::kPerfectRunIcon},
      {"perfect boss", Goal(2, 0), {"Goal", "' '"}, "BOSS_NO_DAMAGE", "Goal", MissionGoalRow::kPerfectBossIcon},
      {"finish line", Goal(4, 0), {"Goal", "' '"}, "FINISH_LEVEL", "Goal", MissionGoalRow::kFinishIcon},
      {"defeat enemies", Goal(5, 20), {"Goal", "value", "' '"}, "KILL", "value", MissionGoalRow::kEnemyIcon},
      {"bonus level, no icon", Goal(6, 0), {"Goal", "' '"}, "TRIGGER_BONUS_LEVEL", "Goal", -1},
      {"collect all", Goal(7, 0), {"Goal", "' '"}, "COLLECT_ALL", "Goal", MissionGoalRow::kRingIcon},
      {"defeat the boss", Goal(8, 0), {"Goal", "' '"}, "KILL_BOSS", "Goal", MissionGoalRow::kBossIcon},
      {"any Fly runner",
       Goal(5, 3, 0, 10, 1),
       {"Goal", "value", "goal using", "' '"},
       "KILL",
       "value",
       MissionGoalRow::kEnemyIcon},
      {"Umbrax only", Goal(0, 0, 0, 6), {"Goal", "goal using", "' '"}, "COLLECT", "value", MissionGoalRow::kRingIcon},
      {"an unknown kind leaves the text", Goal(10, 0), {"Goal", "' '"}, "", "Goal", -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MissionGoalRow row;
    // A new item for each case, since SetGoal rearranges the container and takes the icon movies
    // away.
    row.Bind(GoalItem(), 1);
    row.SetGoal(k.goal);
    EXPECT_EQ(Line(row), k.line);
    EXPECT_EQ(std::string(row.goalLabel->GetText().View()), k.text);
    if (k.icon >= 0) {
      // Turns the name in the table into the row's own label. Anything other than "Goal" or
      // "value" counts as the meter label, so a new carrier needs a branch here.
      const LabelWidget& holder = std::string(k.iconLabel) == "Goal"    ? *row.goalLabel
                                  : std::string(k.iconLabel) == "value" ? *row.valueLabel
                                                                        : *row.meterLabel;
      EXPECT_EQ(IconSlot(holder), k.icon);
    } else {
      // For goals without an icon the goal label alone is checked.
      EXPECT_EQ(IconSlot(*row.goalLabel), -1);
    }
  }
}

TEST_F(MissionGoalRowTest, NumbersUseTheLocaleGroupingAndTheTimeItsOwnDigits) {
  MissionGoalRow row;
  row.Bind(GoalItem(), 1);
  // Both numbers have four digits, so the grouping separator is the difference: the distance reads
  // "1,500" and the time "1200".
  row.SetGoal(Goal(3, 1500, 1200));
  EXPECT_EQ(std::string(row.valueLabel->GetText().View()), "1,500");
  EXPECT_EQ(std::string(row.timeLabel->GetText().View()), "1200");
  EXPECT_EQ(IconSlot(*row.secondsLabel), MissionGoalRow::kTimerIcon);
  EXPECT_EQ(IconSlot(*row.valueLabel), -1) << "the number carries no icon for a distance";
  // Every label on the line is fitted: its size is fixed.
  for (const auto* label : {row.goalLabel.get(), row.valueLabel.get(), row.meterLabel.get(), row.timeLabel.get()}) {
    EXPECT_EQ(label->GetMinSize().x, label->GetMaxSize().x);
    EXPECT_EQ(label->GetMinSize().y, label->GetMaxSize().y);
    // The small tolerance lets a label of exactly the least width, 0.7, pass the strict
    // comparison.
    EXPECT_GT(label->GetMinSize().x, 0.7f - 1e-6f);
  }
}

TEST_F(MissionGoalRowTest, TheRunnerIconNamesTheTypeForAnyCharacterElseTheCharacter) {
  // Character 10 makes the type choose the path; with other characters the type is ignored, so
  // character 0 with type 1 still names the character. An unknown type 7 or character 9 leaves the
  // bare prefix.
  struct Case {
    std::int32_t character, type;
    const char* path;
  } cases[] = {
      {10, 1, "Sprites/ui_main_color_02/mov_icon_type_fly"},
      {10, 2, "Sprites/ui_main_color_02/mov_icon_type_power"},
      {10, 7, "Sprites/ui_main_color_02/mov_icon_type_"},
      {6, 4, "Sprites/ui_main_color_02/mov_icon_profile_Umbrax"},
      {0, 1, "Sprites/ui_main_color_02/mov_icon_profile_Vexil"},
      {9, 4, "Sprites/ui_main_color_02/mov_icon_profile_"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(std::string(MissionGoalRow::RunnerIconPath(Goal(0, 0, 0, k.character, k.type)).View()), k.path)
        << k.character << " " << k.type;
}

TEST_F(MissionGoalRowTest, BindingNumbersTheRowHidesTheCompletedMarkAndTheHudHidesEveryMark) {
  const auto container = GoalItem();
  MissionGoalRow row;
  row.Bind(container, 2);
  EXPECT_EQ(std::string(row.indexText->GetText().View()), "2");
  EXPECT_FALSE(row.completedMark->IsVisible());
  EXPECT_TRUE(row.starMark->IsVisible());
  row.SetMarksVisible(false);
  EXPECT_FALSE(row.starMark->IsVisible());
  EXPECT_FALSE(row.indexText->IsVisible());
  // Showing the marks shows all of them, including the completed mark that Bind had hidden. It
  // does not bring back the state after Bind, so a caller that wants that mark hidden must hide it
  // again.
  row.SetMarksVisible(true);
  EXPECT_TRUE(row.completedMark->IsVisible());

  // A container without a goal item leaves the row unbound: nothing to fill or show.
  MissionGoalRow empty;
  // This container has no "ref_item" inside, so the item stays null and the calls below have to do
  // nothing.
  empty.Bind(Make<StackContainer>("row"), 1);
  EXPECT_EQ(empty.item, nullptr);
  empty.SetGoal(Goal(0, 10));
  empty.SetMarksVisible(true);
  EXPECT_EQ(empty.goalLabel, nullptr);
}

TEST_F(MissionGoalRowTest, ASecondGoalReplacesTheLineAndTheIconMoviesAreGoneForGood) {
  const auto container = GoalItem();
  MissionGoalRow row;
  row.Bind(container, 1);
  // The distance goal fills the line with six named labels. The next goal needs two, so leftovers
  // of the first would show in the comparison.
  row.SetGoal(Goal(3, 500, 60));
  row.SetGoal(Goal(5, 7));
  EXPECT_EQ(Line(row), (std::vector<std::string>{"Goal", "value", "' '"}));
  EXPECT_EQ(std::string(row.valueLabel->GetText().View()), "7");
  EXPECT_EQ(row.objective->FindChild(kiv::String("icon_ring")), nullptr);

  // The row keeps its labels after they left the container; a second row bound to the same
  // container finds none of them, while the first row's icons are still its own.
  MissionGoalRow second;
  // The line now holds "Goal" and "value" alone, so the labels for the distance and the time are
  // no longer in the container for a new row to find.
  second.Bind(container, 1);
  EXPECT_EQ(second.forLabel, nullptr);
  EXPECT_EQ(second.meterLabel, nullptr);
  // White instead of a tagged colour shows that no icon movie filled this slot.
  EXPECT_EQ(second.icons[MissionGoalRow::kRingIcon].colour, 0xFFFFFFFFu);
  // Binding again must not clear what it cannot find: labels and icons taken at the first Bind are
  // kept.
  row.Bind(container, 1);
  EXPECT_NE(row.forLabel, nullptr);
  EXPECT_EQ(row.icons[MissionGoalRow::kRingIcon].colour, kIconTag + MissionGoalRow::kRingIcon);
}

// The rows tell the tutorial's hooks of every goal with a time limit they show, and of no other.
TEST_F(MissionGoalRowTest, AGoalWithATimeLimitTellsTheHooks) {
  struct Recording : MissionGoalHooks {
    void OnTimedGoalShown() override { ++shown; }
    int shown = 0;
  } hooks;
  // The hooks hold a plain pointer to an object on this test's stack, so the pointer must be taken
  // back before the test returns.
  MissionGoalHooks::Install(&hooks);
  MissionGoalRow row;
  row.Bind(GoalItem(), 1);
  row.SetGoal(Goal(0, 1500));
  // A goal limited to one character but without a time limit, which must not count as timed.
  row.SetGoal(Goal(1, 0, 0, 6));
  EXPECT_EQ(hooks.shown, 0);
  row.SetGoal(Goal(3, 500, 60));
  EXPECT_EQ(hooks.shown, 1);
  // Reached even when a check fails, because the checks above are EXPECT and not ASSERT, which
  // would return early and leave the pointer installed.
  MissionGoalHooks::Install(nullptr);
}

}  // namespace
