// A scripted run on a harness level with the game's own wiring: the run's statistics reach the
// mission's star goals, the finished run stores its stars and counts them in statistics 21 to 23,
// the run folds into the lifetime totals, and after a restart (the profile saved and read again by
// fresh managers) the stars and the totals are there.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Goals/MgrGoals.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "mirel/RecordDB.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/LevelHarness.h"

namespace {

std::string LevelData() {
  return testkit::LevelDataWriter()
      .Location({{"id", "mvl"}, {"stars_to_unlock", "0"}})
      .Sequence("run", {"chunkStart"})
      .Level({{"index", "1"}, {"name", "run"}, {"location", "mvl"}, {"type", "Finite"}},
             {{{"type", "Collect"}, {"n", "10"}},
              {{"type", "Distance"}, {"n", "100"}},
              {{"type", "PerfectRun"}, {"n", "0"}, {"time", "60"}}})
      .Text();
}

TEST(RunStarsTest, AScriptedRunsStatisticsEarnTheStarsAndARestartKeepsThemWithTheTotals) {
  pugi::xml_document data;
  ASSERT_TRUE(data.load_string(LevelData().c_str()));
  RecordDB saved;
  {
    MissionManager missions;
    missions.LoadLevelData(data);
    missions.SetCurrentMission(1);
    const LevelDefinition* mission = missions.GetMissionDefinition(1);
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->starGoalCount, 3u);
    missions.SetCurrentLevelDefinition(*mission);
    MgrStatistics statistics(true);  // the game mode counts the run from its start
    PlayerProfile profile;
    profile.AddSavedPart(&missions);
    profile.AddSavedPart(&statistics);

    testkit::LevelHarness harness;
    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    ASSERT_TRUE(harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));
    MgrGoals* goals = MgrGoals::Instance();
    ASSERT_NE(goals, nullptr);
    ASSERT_EQ(goals->Goals().size(), 3u);
    EXPECT_EQ(goals->status, MgrGoals::kOpen);
    EXPECT_EQ(goals->mode, MgrGoals::kCountdown);
    EXPECT_EQ(goals->timeLimitS, 60.0f);

    // The run as the level reports it: rings picked up, the runner's way, the time, the end.
    RunRecords& records = harness.Level().Records();
    for (int ring = 0; ring < 10; ++ring) records.AddStat(MgrStatistics::kRingsHeld, 1.0f);
    records.SetRunStatistic(MgrStatistics::kStartOffset, 20.0f);
    for (float x : {60.0f, 90.0f, 125.0f}) {
      records.SetRunStatistic(MgrStatistics::kRunPosition, x);
      records.AddStat(MgrStatistics::kRunTime, 10.0f);
      harness.Frame();
    }
    std::vector<std::int32_t> states;
    for (const auto& goal : goals->Goals()) states.push_back(goal->GetState());
    EXPECT_EQ(states, (std::vector<std::int32_t>{kGoalCompleted, kGoalCompleted, kGoalInProgress}));
    records.SetRunStatistic(MgrStatistics::kFinishLine, 1.0f);
    records.SetRunStatistic(MgrStatistics::kLevelEnd, 2.0f);
    statistics.counting = false;  // the game mode's end of the run
    EXPECT_EQ(goals->status, MgrGoals::kAllCompleted);

    // The result screen's side: the stars, then the fold.
    missions.OnLevelFinished(goals->FinishedGoals());
    EXPECT_EQ(missions.GetMissionState(1)->stars, 0b111u);
    EXPECT_EQ(statistics.GetStat(MgrStatistics::kPerfectRuns), 1.0f);
    EXPECT_EQ(statistics.GetStat(MgrStatistics::kPerfectBossRuns), 0.0f);
    EXPECT_EQ(statistics.GetStat(MgrStatistics::kStarsEarned), 3.0f);
    statistics.FoldRunIntoTotals();
    EXPECT_EQ(statistics.GetTotal(MgrStatistics::kTotalDistance), 105u);
    EXPECT_EQ(statistics.GetTotal(MgrStatistics::kTotalPerfects), 1u);
    EXPECT_EQ(statistics.GetTotal(MgrStatistics::kTotalStars), 3u);
    harness.DestroyLevel();
    profile.Save(saved);
    profile.RemoveSavedPart(&missions);
    profile.RemoveSavedPart(&statistics);
  }

  // A restart: fresh managers read the saved profile.
  MissionManager missions;
  missions.LoadLevelData(data);
  MgrStatistics statistics;
  PlayerProfile profile;
  profile.AddSavedPart(&missions);
  profile.AddSavedPart(&statistics);
  ASSERT_TRUE(profile.Load(saved));
  ASSERT_NE(missions.GetMissionState(1), nullptr);
  EXPECT_EQ(missions.GetMissionState(1)->stars, 0b111u);
  EXPECT_EQ(statistics.GetTotal(MgrStatistics::kTotalDistance), 105u);
  EXPECT_EQ(statistics.GetTotal(MgrStatistics::kTotalPerfects), 1u);
  EXPECT_EQ(statistics.GetTotal(MgrStatistics::kTotalStars), 3u);
  profile.RemoveSavedPart(&missions);
  profile.RemoveSavedPart(&statistics);
}

}  // namespace
