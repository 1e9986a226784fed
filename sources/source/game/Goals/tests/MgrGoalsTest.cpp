// The star goals of a run: built from the mission's star goals, fed by the run statistics, decided
// by their progress and conditions, and the manager's overall status.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Characters/CharactersManager.h"
#include "Goals/MgrGoals.h"
#include "Profile/MgrStatistics.h"
#include "testkit/LogCapture.h"

namespace {

// Builds a star goal for the tests. A limit of 0 seconds means no time limit, so noTime is derived
// from timeS and the two can't disagree. The default character 10 stays open for the runner, while
// a goal for character 1 fails for it.
StarGoal Goal(std::int32_t type, std::int32_t n, std::int32_t timeS = 0, std::int32_t character = 10) {
  StarGoal goal;
  goal.type = type;
  goal.n = n;
  goal.timeS = timeS;
  goal.noTime = timeS == 0;
  goal.characterId = character;
  return goal;
}

// Drives the manager mostly through the statistics, as a run does: AddStat reaches the goals
// through the listener that the manager registers in its constructor.
class MgrGoalsTest : public ::testing::Test {
 protected:
  // The runner is the first roster entry, character 0, so a goal for character 1 belongs to
  // somebody else.
  MgrGoalsTest() {
    pugi::xml_document roster;
    roster.load_string(
        "<vexildb><MainCharacters><Character Name=\"Vexil\" Team=\"Hero\" Type=\"Speed\"/>"
        "<Character Name=\"Brusk\" Team=\"Brennacks\" Type=\"Power\"/></MainCharacters></vexildb>");
    roster_.LoadCharacters(roster);
    stats_.counting = true;
  }

  // The mission's goals (up to three; the rest are "no goal") with the stars stored before.
  void Init(std::vector<StarGoal> goals, std::uint32_t stored = 0) {
    LevelDefinition mission;
    mission.index = 7;
    for (std::size_t i = 0; i < goals.size() && i < 3; ++i) {
      mission.starGoals[i] = goals[i];
      // The level index and star number are stamped on each goal because the factory's log line
      // names them, as in "Level id - 7, star id - 0".
      mission.starGoals[i].levelIndex = 7;
      mission.starGoals[i].starId = static_cast<std::int32_t>(i);
    }
    mission.starGoalCount = static_cast<std::uint32_t>(goals.size());
    goals_.Init(&mission, stored);
  }
  // Brings a statistic to an exact value whatever it held before, since AddStat alone only adds to
  // the running total. Resetting the run time is also what reopens failed timed goals.
  void Set(std::int32_t kind, float value) {
    stats_.ResetStat(kind);
    stats_.AddStat(kind, value);
  }
  std::vector<std::int32_t> States() const {
    std::vector<std::int32_t> states;
    // ::Goal names the goal class; the helper function above hides the plain name here. The
    // numbers read 0 in progress, 1 completed, 2 stored in an earlier run, 3 failed.
    for (const auto& goal : goals_.Goals()) states.push_back(const_cast<::Goal&>(*goal).GetState());
    return states;
  }

  CharactersManager roster_;  // the runner: Vexil (character 0, team 0, type 0)
  MgrStatistics stats_;
  // Declared last, so it is constructed after the roster and the statistics it uses and destroyed
  // before them, while it can still clear itself as their listener.
  MgrGoals goals_;
};

TEST_F(MgrGoalsTest, AMissionWhoseStarsAreAllStoredLeavesTheManagerInactive) {
  // Bits 0 to 2 are set, one for each of the three stars.
  Init({Goal(kGoalCollect, 10), Goal(kGoalFinishLine, 0), Goal(kGoalDefeat, 1)}, 0b111);
  EXPECT_EQ(States(), (std::vector<std::int32_t>{2, 2, 2}));
  EXPECT_EQ(goals_.status, MgrGoals::kInactive);
  EXPECT_FALSE(goals_.OnEvent(GoalEventRingsCollected(100)));
  stats_.AddStat(MgrStatistics::kRingsHeld, 100.0f);
  EXPECT_EQ(States(), (std::vector<std::int32_t>{2, 2, 2}));
}

TEST_F(MgrGoalsTest, RunningTotalsCompleteACollectGoalAtItsTarget) {
  // Bit 1 marks the finish-line star as stored, so only the collect goal decides the status.
  Init({Goal(kGoalCollect, 100), Goal(kGoalFinishLine, 0)}, 0b10);
  EXPECT_EQ(goals_.status, MgrGoals::kOpen);
  for (float rings : {40.0f, 59.0f}) {
    stats_.AddStat(MgrStatistics::kRingsHeld, rings);  // 40, then 99 collected
    EXPECT_EQ(States(), (std::vector<std::int32_t>{0, 2}));
  }
  // 40 + 59 + 1 = 100 meets the target exactly. The stored goal counts as decided, hence all
  // completed.
  stats_.AddStat(MgrStatistics::kRingsHeld, 1.0f);
  EXPECT_EQ(States(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(goals_.status, MgrGoals::kAllCompleted);
}

TEST_F(MgrGoalsTest, ATimedGoalFailsPastItsLimitAndOpensAgainWhenTheTimeRestarts) {
  Init({Goal(kGoalCollect, 50, 60), Goal(kGoalDistance, 100, 45)});
  EXPECT_EQ(goals_.mode, MgrGoals::kCountdown);
  // The manager keeps the larger of the limits 60 and 45.
  EXPECT_EQ(goals_.timeLimitS, 60.0f);
  stats_.AddStat(MgrStatistics::kRunTime, 50.0f);
  // 50 seconds is past 45 but within 60, so just the distance goal fails.
  EXPECT_EQ(States(), (std::vector<std::int32_t>{0, 3}));
  stats_.AddStat(MgrStatistics::kRunTime, 11.0f);  // 61 s before the rings are met
  EXPECT_EQ(States(), (std::vector<std::int32_t>{3, 3}));
  EXPECT_EQ(goals_.status, MgrGoals::kFailed);
  // The reset inside Set signals the restart, and both failed goals open again.
  Set(MgrStatistics::kRunTime, 0.0f);  // the run time starts again
  EXPECT_EQ(States(), (std::vector<std::int32_t>{0, 0}));
  stats_.AddStat(MgrStatistics::kRingsHeld, 50.0f);
  EXPECT_EQ(States(), (std::vector<std::int32_t>{1, 0}));
}

TEST_F(MgrGoalsTest, AGoalForAnotherCharacterFailsAtOnceAndLeavesTheListWhileOthersAreOpen) {
  Init({Goal(kGoalCollect, 10, 0, 1), Goal(kGoalFinishLine, 0), Goal(kGoalCollect, 10, 0, 0)});
  // The failed first goal has been dropped, so a position in the list is no longer the star's
  // number: position 0 holds star 1.
  ASSERT_EQ(goals_.Goals().size(), 2u);
  EXPECT_EQ(goals_.Goals()[0]->Definition().starId, 1);
  EXPECT_EQ(goals_.Goals()[1]->Definition().starId, 2);
  EXPECT_EQ(goals_.status, MgrGoals::kOpen);

  // Alone, the failed goal stays and the manager has nothing left to play for.
  Init({Goal(kGoalCollect, 10, 0, 1)});
  EXPECT_EQ(States(), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(goals_.status, MgrGoals::kInactive);
}

TEST_F(MgrGoalsTest, CollectAllWaitsForTheLevelsTotal) {
  Init({Goal(kGoalCollectAll, 0)});
  stats_.AddStat(MgrStatistics::kCoinsCollected, 3.0f);
  // With no level total known yet, 3 coins must not count as all of them.
  EXPECT_EQ(States(), (std::vector<std::int32_t>{0}));
  Set(MgrStatistics::kCoinsInLevel, 4.0f);
  EXPECT_EQ(States(), (std::vector<std::int32_t>{0}));
  // The total of 4 is known by now, and 3 + 1 reaches it.
  stats_.AddStat(MgrStatistics::kCoinsCollected, 1.0f);
  EXPECT_EQ(States(), (std::vector<std::int32_t>{1}));
}

TEST_F(MgrGoalsTest, NoGoalTypeLogsAndBuildsNothingAndAMissionWithoutGoalsIsInactive) {
  testkit::LogCapture log;
  Init({Goal(kGoalNone, 0), Goal(9, 0), Goal(kGoalFinishLine, 0)});
  EXPECT_EQ(goals_.Goals().size(), 1u);
  EXPECT_EQ(log.Count("GoalFactory: Level id - 7, star id - 0 . Goal unexist."), 1u);
  // The shorter text also matches the longer line above, so a count of 1 proves that type 9 added
  // no line of its own.
  EXPECT_EQ(log.Count("Goal unexist."), 1u) << "type 9 makes nothing, silently";
  Init({});
  EXPECT_TRUE(goals_.Goals().empty());
  EXPECT_EQ(goals_.status, MgrGoals::kInactive);
  goals_.Init(nullptr, 0);
  EXPECT_EQ(goals_.status, MgrGoals::kInactive);
}

TEST_F(MgrGoalsTest, ATimedPerfectRunPassesWithinItsLimitLikeEveryTimedGoal) {
  struct Case {
    float seconds;
    std::int32_t state;
  } cases[] = {{30.0f, kGoalCompleted}, {60.0f, kGoalCompleted}, {61.0f, kGoalFailed}};
  for (const Case& c : cases) {
    Init({Goal(kGoalPerfectRun, 0, 60)});
    // The cases share one set of statistics; without this, the last case's level end and run time
    // would carry over.
    stats_.Clear();
    Set(MgrStatistics::kRunTime, c.seconds);
    // The limit itself still passes: 60 seconds stays in progress and 61 fails. Completion waits
    // for the level end.
    EXPECT_EQ(States(), (std::vector<std::int32_t>{c.seconds > 60.0f ? kGoalFailed : kGoalInProgress})) << c.seconds;
    Set(MgrStatistics::kLevelEnd, 2.0f);
    EXPECT_EQ(States(), (std::vector<std::int32_t>{c.state})) << c.seconds;
  }
  // A damage spoils it.
  Init({Goal(kGoalPerfectRun, 0), Goal(kGoalPerfectBoss, 0)});
  stats_.AddStat(MgrStatistics::kDamaged, 1.0f);
  stats_.AddStat(MgrStatistics::kBossDefeated, 1.0f);
  Set(MgrStatistics::kLevelEnd, 2.0f);
  // Spoiled perfect goals without a limit stay in progress; they don't turn to failed.
  EXPECT_EQ(States(), (std::vector<std::int32_t>{0, 0}));
}

TEST_F(MgrGoalsTest, NothingIsHeardAfterTheLevelEnd) {
  Init({Goal(kGoalCollect, 10), Goal(kGoalFinishLine, 0)});
  // Even a level-end value of 0 stops the listening; it is the arrival of the statistic that
  // counts.
  Set(MgrStatistics::kLevelEnd, 0.0f);
  EXPECT_TRUE(goals_.levelEnded);
  stats_.AddStat(MgrStatistics::kRingsHeld, 10.0f);
  stats_.AddStat(MgrStatistics::kFinishLine, 1.0f);
  EXPECT_EQ(States(), (std::vector<std::int32_t>{0, 0}));
  // The next level's initialisation listens again.
  Init({Goal(kGoalFinishLine, 0)});
  stats_.AddStat(MgrStatistics::kFinishLine, 1.0f);
  EXPECT_EQ(States(), (std::vector<std::int32_t>{1}));
}

}  // namespace
