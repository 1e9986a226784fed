// The missions' stars and unlocks: the new game, the predecessor and star rules, the merge of a
// run's stars with its notes and statistics, the location flag, and the "MissionsData" records.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/ProfileManager.h"
#include "mirel/RecordDB.h"
#include "testkit/GameStage.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/LogCapture.h"

namespace {

testkit::LevelDataWriter::Attributes Mission(std::int32_t index, const char* location, std::int32_t after,
                                             std::uint32_t stars = 0) {
  return {{"index", std::to_string(index)},
          {"name", "m" + std::to_string(index)},
          {"location", location},
          {"type", "Finite"},
          {"unlock_after_level", std::to_string(after)},
          {"stars_to_unlock", std::to_string(stars)}};
}

void Load(MissionManager& missions, const testkit::LevelDataWriter& writer) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(writer.Text().c_str()));
  missions.LoadLevelData(document);
}

// Missions 1 -> 2 -> 3 in "mvl", 4 after 3 needing 2 stars, 5 with no predecessor in "dnw" (which
// needs 3 stars).
testkit::LevelDataWriter Chain() {
  testkit::LevelDataWriter writer;
  writer.Location({{"id", "mvl"}})
      .Location({{"id", "dnw"}, {"starsToUnlock", "3"}})
      .Level(Mission(1, "mvl", 0))
      .Level(Mission(2, "mvl", 1))
      .Level(Mission(3, "mvl", 2))
      .Level(Mission(4, "mvl", 3, 2))
      .Level(Mission(5, "dnw", 0));
  return writer;
}

TEST(MissionProgress, ANewGameUnlocksOnlyMissionOneAndAnEmptyLoadFollowsTheRules) {
  MissionManager missions;
  Load(missions, Chain());
  missions.SetCurrentMission(3);
  missions.SetMissionStars(1, 0b001);
  missions.ResetProgress();
  EXPECT_EQ(missions.GetTotalStars(), 0);
  EXPECT_EQ(missions.GetCurrentMission(), 1);
  EXPECT_EQ(missions.GetLastSuccessfulMission(), nullptr);
  for (const auto& [index, state] : missions.MissionStates()) EXPECT_EQ(state->unlocked, index == 1) << index;

  // A profile without "MissionsData": the rules decide (mission 5 has no predecessor either).
  RecordDB empty;
  missions.LoadFromRecord(empty);
  for (const auto& [index, state] : missions.MissionStates())
    EXPECT_EQ(state->unlocked, index == 1 || index == 5) << index;
  EXPECT_TRUE(missions.IsLocationAvailable(0));
  EXPECT_FALSE(missions.IsLocationAvailable(1)) << "dnw needs 3 stars";
  EXPECT_EQ(missions.GetStarsStillNeeded(1), 3u);
  EXPECT_FALSE(missions.IsLocationAvailable(2)) << "no such location";
  EXPECT_EQ(missions.GetFirstMissionOfLocation(1), 5);
  EXPECT_EQ(missions.GetFirstMissionOfLocation(3), -1);
}

// The predecessor needs a star and must itself be unlocked; the star requirement needs the total.
TEST(MissionProgress, APredecessorNeedsAStarAndTheRequirementNeedsTheTotal) {
  MissionManager missions;
  Load(missions, Chain());
  EXPECT_FALSE(missions.IsMissionUnlocked(2));
  missions.SetMissionStars(1, 0b100);
  EXPECT_TRUE(missions.IsMissionUnlocked(2));
  EXPECT_FALSE(missions.IsMissionUnlocked(3));
  missions.SetMissionStars(2, 0b001);
  EXPECT_TRUE(missions.IsMissionUnlocked(3));
  missions.SetMissionStars(3, 0b001);
  EXPECT_TRUE(missions.IsMissionUnlocked(4)) << "3 stars in all";
  EXPECT_TRUE(missions.GetMissionState(4)->unlocked);
  EXPECT_TRUE(missions.GetRecentUnlock(4, MissionRecentUnlock::ByMission));
  EXPECT_FALSE(missions.GetRecentUnlock(4, MissionRecentUnlock::ByStars)) << "needs 2, the total was 2 before";
  EXPECT_TRUE(missions.GetRecentUnlock(4, MissionRecentUnlock::Either));
  // A mission with the stars but a locked predecessor stays locked.
  MissionManager other;
  Load(other, Chain());
  other.SetMissionStars(3, 0b111);
  EXPECT_FALSE(other.IsMissionUnlocked(4));
  missions.ResetUnlockNotifications();
  EXPECT_FALSE(missions.GetRecentUnlock(4, MissionRecentUnlock::Either));
  EXPECT_EQ(missions.GetLastSuccessfulMission(), nullptr);
}

// Re-earning the stored stars changes nothing; new stars join the stored ones, never replace them.
TEST(MissionProgress, ReEarnedStarsChangeNothingAndStarsAreNeverLost) {
  MissionManager missions;
  Load(missions, Chain());
  missions.SetMissionStars(1, 0b011);
  const MissionState* last = missions.GetLastSuccessfulMission();
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(missions.GetRecentUnlock(2, MissionRecentUnlock::ByMission));
  missions.SetMissionStars(1, 0b011);
  EXPECT_EQ(missions.GetLastSuccessfulMission(), last);
  EXPECT_TRUE(missions.GetRecentUnlock(2, MissionRecentUnlock::ByMission));
  missions.SetMissionStars(1, 0b100);
  EXPECT_EQ(missions.GetMissionState(1)->stars, 0b111u);
  EXPECT_EQ(missions.GetLastSuccessfulMission()->stars, 0b100u);
  EXPECT_TRUE(missions.AreAllMissionsCompleted() == false);
}

// A finished run: goals 0 and 2 completed on a mission that had star 1 store 0b111 and add 2 to
// statistic 23; a goal achieved before counts for the set but not for the statistics.
TEST(MissionProgress, AFinishedRunMergesItsGoalsAndCountsTheCompletedOnes) {
  MgrStatistics statistics{true};  // a run counts until its level end
  MissionManager missions;
  Load(missions, Chain());
  missions.SetMissionStars(2, 0b010);
  missions.OnLevelFinished({MissionManager::FinishedGoal{2, 0, 0, 1}, MissionManager::FinishedGoal{2, 1, 3, 2},
                            MissionManager::FinishedGoal{2, 2, 1, 1}, MissionManager::FinishedGoal{2, 3, 0, 0}});
  EXPECT_EQ(missions.GetMissionState(2)->stars, 0b111u);
  EXPECT_EQ(missions.GetLastSuccessfulMission()->stars, 0b111u);
  EXPECT_FLOAT_EQ(statistics.GetStat(MissionManager::kStatGoalsCompleted), 2.0f);
  EXPECT_FLOAT_EQ(statistics.GetStat(MissionManager::kStatPerfectRuns), 1.0f);
  EXPECT_FLOAT_EQ(statistics.GetStat(MissionManager::kStatPerfectBosses), 0.0f);
  // No counted goal: nothing stored.
  missions.OnLevelFinished({MissionManager::FinishedGoal{3, 0, 0, 0}});
  EXPECT_EQ(missions.GetMissionState(3)->stars, 0u);
  // The stars with the running level: stored plus those completed so far, until the level ends.
  EXPECT_EQ(missions.GetStarsWithCurrentRun(
                3, {MissionManager::FinishedGoal{3, 1, 0, 1}, MissionManager::FinishedGoal{3, 2, 0, 2}}),
            0b010u);
  statistics.AddStat(18, 1.0f);
  EXPECT_EQ(missions.GetStarsWithCurrentRun(3, {MissionManager::FinishedGoal{3, 1, 0, 1}}), 0u);
}

// Raising the total from 9 to 11 notes the unlock by stars only on the mission that needs 10.
TEST(MissionProgress, CrossingAStarThresholdNotesOnlyTheMissionsItUnlocked) {
  MissionManager missions;
  testkit::LevelDataWriter writer;
  writer.Location({{"id", "mvl"}});
  for (std::int32_t i = 1; i <= 5; ++i) writer.Level(Mission(i, "mvl", 0));
  writer.Level(Mission(10, "mvl", 0, 9)).Level(Mission(11, "mvl", 0, 10)).Level(Mission(12, "mvl", 0, 12));
  Load(missions, writer);
  for (std::int32_t i = 1; i <= 3; ++i) missions.SetMissionStars(i, 0b111);
  EXPECT_EQ(missions.GetTotalStars(), 9);
  missions.SetMissionStars(4, 0b011);
  EXPECT_EQ(missions.GetTotalStars(), 11);
  EXPECT_FALSE(missions.GetRecentUnlock(10, MissionRecentUnlock::ByStars)) << "was unlocked already";
  EXPECT_TRUE(missions.GetRecentUnlock(11, MissionRecentUnlock::ByStars));
  EXPECT_FALSE(missions.GetRecentUnlock(12, MissionRecentUnlock::ByStars));
  EXPECT_FALSE(missions.GetRecentUnlock(99, MissionRecentUnlock::Either));
}

// A predecessor chain that runs in a circle or names an undefined mission stays locked, with an
// error line, and the walk ends.
TEST(MissionProgress, ACycleOrAnUndefinedPredecessorStaysLocked) {
  MissionManager missions;
  testkit::LogCapture log;
  testkit::LevelDataWriter writer;
  writer.Level(Mission(1, "mvl", 0))
      .Level(Mission(2, "mvl", 3))
      .Level(Mission(3, "mvl", 2))
      .Level(Mission(4, "mvl", 40))
      .Level(Mission(5, "mvl", 5));
  Load(missions, writer);
  log.Clear();
  for (const std::int32_t index : {2, 3, 4, 5, 77}) EXPECT_FALSE(missions.IsMissionUnlocked(index)) << index;
  EXPECT_EQ(log.Count("run in a circle"), 3u);
  EXPECT_EQ(log.Count("mission 40 is not defined"), 1u);
  EXPECT_EQ(log.Count("mission 77 is not defined"), 1u);
  // A star on a mission of the cycle does not open it.
  missions.SetMissionStars(3, 0b001);
  EXPECT_FALSE(missions.GetMissionState(2)->unlocked);
  EXPECT_FALSE(missions.IsLocationAvailable(0)) << "the location is not defined";
}

TEST(MissionProgress, AllMissionsCompletedNeedsThreeStarsEachAndHoldsForNone) {
  MissionManager none;
  EXPECT_TRUE(none.AreAllMissionsCompleted());
  MissionManager missions;
  Load(missions, Chain());
  for (std::int32_t i = 1; i <= 4; ++i) missions.SetMissionStars(i, 0b111);
  EXPECT_FALSE(missions.AreAllMissionsCompleted());
  missions.SetMissionStars(5, 0b111);
  EXPECT_TRUE(missions.AreAllMissionsCompleted());
}

TEST(MissionProgress, MissionZeroIsCurrentWhileItsFlagIsSet) {
  MissionManager missions;
  Load(missions, Chain());
  missions.SetCurrentMission(3);
  missions.SetCurrentMission(0);
  EXPECT_EQ(missions.GetCurrentMission(), 0);
  missions.SetCurrentMission(2);
  EXPECT_EQ(missions.GetCurrentMission(), 2);
  std::int32_t zone = -1;
  missions.SetCurrentMission(5);
  ASSERT_TRUE(missions.GetCurrentZone(zone));
  EXPECT_EQ(zone, 1);
}

// The level definition chosen for one mission (the tutorial's mission 0 among them) is dropped
// once another mission becomes current, so that the next level's load takes that mission's; set
// again for the same mission, it stays.
TEST(MissionProgress, AnotherCurrentMissionDropsTheChosenLevelDefinition) {
  MissionManager missions;
  Load(missions, Chain());
  missions.SetCurrentMission(1);
  missions.SetCurrentMission(0);
  ASSERT_NE(missions.GetMissionDefinition(1), nullptr);
  LevelDefinition tutorial = *missions.GetMissionDefinition(1);
  tutorial.index = 0;
  missions.SetCurrentLevelDefinition(tutorial);
  missions.SetCurrentMission(0);
  ASSERT_NE(missions.GetCurrentLevelDefinition(), nullptr);
  // The flag cleared, mission 1 is current again with the same stored index.
  missions.SetCurrentMission(1);
  EXPECT_EQ(missions.GetCurrentLevelDefinition(), nullptr);
  missions.SetCurrentLevelDefinition(*missions.GetMissionDefinition(1));
  missions.SetCurrentMission(1);
  ASSERT_NE(missions.GetCurrentLevelDefinition(), nullptr);
  EXPECT_EQ(missions.GetCurrentLevelDefinition()->index, 1);
  missions.SetCurrentMission(2);
  EXPECT_EQ(missions.GetCurrentLevelDefinition(), nullptr);
}

class MissionRecords : public testkit::GameStage {};

// Crossing the requirement of the next location sets the location flag; it survives a save and a
// load until cleared, and the changes mark the profile dirty.
TEST_F(MissionRecords, TheLocationFlagSurvivesSaveAndLoadUntilCleared) {
  ProfileManager profiles;
  MissionManager missions;
  Load(missions, Chain());
  profiles.GetProfile()->AddSavedPart(&missions);
  profiles.Load(nullptr);
  profiles.Save();
  ASSERT_FALSE(profiles.IsProfileDirty());
  missions.SetMissionStars(1, 0b011);
  EXPECT_TRUE(profiles.IsProfileDirty()) << "a star change marks the profile";
  EXPECT_FALSE(missions.GetAnimateLocationUnlock());
  missions.SetMissionStars(2, 0b001);
  EXPECT_TRUE(missions.IsLocationAvailable(1));
  EXPECT_TRUE(missions.GetAnimateLocationUnlock());
  missions.SetCurrentMission(3);

  RecordDB saved;
  missions.SaveToRecord(saved);
  MissionManager loaded;
  Load(loaded, Chain());
  loaded.LoadFromRecord(saved);
  EXPECT_TRUE(loaded.GetAnimateLocationUnlock());
  EXPECT_EQ(loaded.GetCurrentMission(), 3);
  EXPECT_EQ(loaded.GetMissionState(1)->stars, 0b011u);
  EXPECT_EQ(loaded.GetMissionState(2)->stars, 0b001u);
  ASSERT_NE(loaded.GetLastSuccessfulMission(), nullptr);
  EXPECT_EQ(loaded.GetLastSuccessfulMission()->definition->index, 2);
  EXPECT_TRUE(loaded.GetMissionState(3)->unlocked);

  const std::int32_t saves = profiles.savesDone;
  missions.ClearLocationUnlockAnimation();
  EXPECT_FALSE(missions.GetAnimateLocationUnlock());
  EXPECT_EQ(profiles.savesDone, saves + 1);
  RecordDB cleared;
  missions.SaveToRecord(cleared);
  loaded.LoadFromRecord(cleared);
  EXPECT_FALSE(loaded.GetAnimateLocationUnlock());
  profiles.GetProfile()->RemoveSavedPart(&missions);
}

// "MissionsAmount" above the subtrees: the entries there load, the rest are skipped silently;
// damaged entries are skipped with their lines.
TEST(MissionProgress, TheRecordsLoadWhatIsThereAndSkipTheRest) {
  MissionManager missions;
  Load(missions, Chain());
  auto tree = std::make_shared<RecordDB>();
  tree->Set(kiv::String("CurrentMissionIndex"), RecordDB::Record::String("4"));
  tree->Set(kiv::String("MissionsAmount"), RecordDB::Record::Int32(1000000000));
  auto entry = [&tree](std::int32_t k, RecordDB::Record index, RecordDB::Record progress) {
    auto mission = std::make_shared<RecordDB>();
    mission->Set(kiv::String("MissionIndex"), index);
    mission->Set(kiv::String("MissionProgress"), progress);
    tree->Set(kiv::String::Format("Mission_%d", k), RecordDB::Record::Tree(mission));
  };
  entry(0, RecordDB::Record::Int32(1), RecordDB::Record::Int32(0xFF));  // high bits dropped
  entry(1, RecordDB::Record::Int32(2), RecordDB::Record::Float(1.0f));  // mistyped: skipped
  entry(2, RecordDB::Record::Int32(99), RecordDB::Record::Int32(1));    // no such mission
  entry(3, RecordDB::Record::Int32(3), RecordDB::Record::Int32(0b010));
  RecordDB records;
  records.Set(kiv::String(MissionManager::kSaveKey), RecordDB::Record::Tree(tree));
  testkit::LogCapture log;
  missions.LoadFromRecord(records);
  EXPECT_EQ(missions.GetCurrentMission(), 1);
  EXPECT_EQ(log.Count("'CurrentMissionIndex' tag has different type then expected (S32). Using default value"), 1u);
  EXPECT_EQ(log.Count("Can't load record with 'AnimateLocationUnlock' tag. Using default value"), 1u);
  EXPECT_EQ(log.Count("'MissionProgress' tag has different type then expected (S32). Value will be skipped"), 1u);
  EXPECT_EQ(missions.GetMissionState(1)->stars, 0b111u);
  EXPECT_EQ(missions.GetMissionState(2)->stars, 0u);
  EXPECT_EQ(missions.GetMissionState(3)->stars, 0b010u);
  EXPECT_EQ(missions.GetTotalStars(), 4);
  EXPECT_EQ(MissionManager::CountSavedStars(records), 5) << "the summary counts every stored entry";
}

// The saved layout: "MissionsAmount" above the "Mission_" subtrees, numbered in order.
TEST(MissionProgress, TheSavedTreeHoldsTheCountAndOneSubtreePerMission) {
  MissionManager missions;
  Load(missions, Chain());
  missions.SetMissionStars(1, 0b101);
  RecordDB records;
  missions.SaveToRecord(records);
  const RecordDB::Record& data = records.Find(kiv::String(MissionManager::kSaveKey));
  ASSERT_EQ(data.type, RecordDB::kTree);
  EXPECT_EQ(data.tree->Find(kiv::String("MissionsAmount")).AsInt32(), 5);
  EXPECT_EQ(data.tree->Find(kiv::String("Mission_0/MissionIndex")).AsInt32(), 1);
  EXPECT_EQ(data.tree->Find(kiv::String("Mission_0/MissionProgress")).AsInt32(), 0b101);
  EXPECT_EQ(data.tree->Find(kiv::String("Mission_4/MissionIndex")).AsInt32(), 5);
  EXPECT_TRUE(data.tree->Find(kiv::String("HasLastSuccessfulMission")).AsBool());
  EXPECT_EQ(data.tree->Find(kiv::String("LastSuccessfulMissionProgress")).AsInt32(), 0b101);
}

}  // namespace

TEST(MissionProgress, TheRunRecordStartsFromTheCurrentMissionsStarsAndStoresThemBack) {
  MissionManager missions;
  Load(missions, Chain());
  missions.SetMissionStars(2, 0b001);
  missions.SetCurrentMission(2);
  LevelRunInfo run;
  run.SetMissionStars(&missions);
  run.Reset();
  EXPECT_EQ(run.startStars, 0b001);
  run.startStars |= 0b100;  // the run earns the third star
  run.CommitMissionStars();
  EXPECT_EQ(missions.GetMissionState(2)->stars, 0b101u);
  EXPECT_EQ(missions.GetTotalStars(), 2);
  // Another mission's run starts from its own set.
  missions.SetCurrentMission(1);
  run.Reset();
  EXPECT_EQ(run.startStars, 0);
}
