// The run statistics: amounts add to their kind, and the metres passed (11) follow the start offset
// (9) and the runner's position (10) whichever of the two changes; the derived statistics, the goal
// events, the counting flag, the lifetime totals and their records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"
#include "mirel/RecordDB.h"
#include "testkit/LogCapture.h"

namespace {

// A run figure is set by resetting its entry and adding the value, as the game does.
void Set(MgrStatistics& stats, std::int32_t kind, float value) {
  stats.ResetStat(kind);
  stats.AddStat(kind, value);
}

TEST(MgrStatisticsTest, TheMetresPassedAreThePositionPastTheStartOffset) {
  struct Step {
    std::int32_t kind;
    float value;
    float metres;
  };
  MgrStatistics stats;
  stats.counting = true;
  const Step steps[] = {
      {MgrStatistics::kStartOffset, 24.0f, 0.0f},  // set once at the start
      {MgrStatistics::kRunPosition, 6.0f, 0.0f},   // not yet past it: nothing
      {MgrStatistics::kRunPosition, 30.5f, 6.5f},   {MgrStatistics::kRunPosition, 124.0f, 100.0f},
      {MgrStatistics::kRunPosition, 20.0f, 100.0f},  // back behind the offset: the metres stay
      {MgrStatistics::kStartOffset, 10.0f, 10.0f},   // a new offset counts from the position held
  };
  for (const Step& step : steps) {
    Set(stats, step.kind, step.value);
    EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kDistance), step.metres) << step.kind << " " << step.value;
  }
  // Other kinds leave the metres alone.
  stats.AddStat(0, 5.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kDistance), 10.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(0), 5.0f);
}

// Records every goal notification as a line: "kind count amount", "restart" or "ended".
class GoalRecorder : public GoalStatListener {
 public:
  GoalRecorder() { MgrStatistics::GoalListener() = this; }
  ~GoalRecorder() override { MgrStatistics::GoalListener() = nullptr; }
  void OnGoalStat(std::int32_t eventKind, std::uint32_t count, float amount) override {
    lines.push_back(std::to_string(eventKind) + " " + std::to_string(count) + " " +
                    std::to_string(static_cast<int>(amount)));
  }
  void OnRunTimeRestarted() override { lines.push_back("restart"); }
  void OnLevelEnded() override { lines.push_back("ended"); }
  std::vector<std::string> lines;
};

// The hooks the higher libraries install, saved and put back around each test.
class MgrStatisticsRunTest : public ::testing::Test {
 protected:
  MgrStatisticsRunTest() { stats.counting = true; }
  ~MgrStatisticsRunTest() override {
    MgrStatistics::RingsFilter() = rings_;
    MgrStatistics::ScoreFilter() = score_;
    MgrStatistics::EnemiesFilter() = enemies_;
    MgrStatistics::RingsChargeBooster() = charges_;
    MgrStatistics::ActivateBoosterWithCharge() = activate_;
  }

 public:
  MgrStatistics stats;

 private:
  decltype(MgrStatistics::RingsFilter()) rings_ = MgrStatistics::RingsFilter();
  std::function<std::uint32_t(std::uint32_t)> score_ = MgrStatistics::ScoreFilter();
  std::function<float(float)> enemies_ = MgrStatistics::EnemiesFilter();
  std::function<bool()> charges_ = MgrStatistics::RingsChargeBooster();
  std::function<bool(std::uint32_t)> activate_ = MgrStatistics::ActivateBoosterWithCharge();
};

TEST_F(MgrStatisticsRunTest, RingsGiveTheCollectedRingsTheChargeAndTheScore) {
  GoalRecorder goals;
  // A buddy that adds 15 % of the score, rounded (the buddies install the real one).
  MgrStatistics::ScoreFilter() = [](std::uint32_t h) {
    return h + static_cast<std::uint32_t>(std::floor(static_cast<float>(h) * 0.15f + 0.5f));
  };
  stats.AddStat(MgrStatistics::kRingsHeld, 20.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kRingsCollected), 20.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kBoosterCharge), 20.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kBaseScore), 200.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kScore), 230.0f);
  EXPECT_EQ(goals.lines, (std::vector<std::string>{"0 20 20"}));

  // While the booster runs the rings do not charge it; the score still grows.
  MgrStatistics::RingsChargeBooster() = [] { return false; };
  stats.AddStat(MgrStatistics::kRingsHeld, 10.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kBoosterCharge), 20.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kRingsCollected), 30.0f);

  // A charge the equipped booster takes empties the charge.
  MgrStatistics::RingsChargeBooster() = nullptr;
  std::vector<std::uint32_t> offered;
  MgrStatistics::ActivateBoosterWithCharge() = [&offered](std::uint32_t charge) {
    offered.push_back(charge);
    return charge >= 50;
  };
  stats.AddStat(MgrStatistics::kRingsHeld, 20.0f);
  EXPECT_EQ(offered, (std::vector<std::uint32_t>{40}));
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kBoosterCharge), 40.0f);
  stats.AddStat(MgrStatistics::kRingsHeld, 15.0f);
  EXPECT_EQ(offered, (std::vector<std::uint32_t>{40, 55}));  // the announced 0 is not offered
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kBoosterCharge), 0.0f);
}

TEST_F(MgrStatisticsRunTest, BankingEmptiesTheRingsHeldWhileTheCollectedRingsKeepCounting) {
  InventoryMgr inventory;
  const LevelRunInfo& run = inventory.GetRunInfo();
  stats.AddStat(MgrStatistics::kRingsHeld, 30.0f);
  EXPECT_EQ(run.ringsHeld.amount, 30);
  EXPECT_EQ(run.ringsHeld.type, RewardData::kSoftCurrencyKind);
  stats.AddStat(MgrStatistics::kRingsBanked, 30.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kRingsBanked), 30.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kRingsHeld), 0.0f);
  EXPECT_EQ(run.ringsBanked.amount, 30);
  EXPECT_EQ(run.ringsHeld.amount, 0);
  stats.AddStat(MgrStatistics::kRingsHeld, 5.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kRingsHeld), 5.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kRingsCollected), 35.0f);
  EXPECT_EQ(run.bonusLevelRings.amount, 0);
  // Rings of the flying bonus level are the run record's bonus-level rings too.
  const auto saved = MgrStatistics::FlyBonusLevelRunning();
  MgrStatistics::FlyBonusLevelRunning() = [] { return true; };
  stats.AddStat(MgrStatistics::kRingsHeld, 7.0f);
  EXPECT_EQ(run.bonusLevelRings.amount, 7);
  EXPECT_EQ(run.ringsHeld.amount, 12);
  MgrStatistics::FlyBonusLevelRunning() = saved;
}

TEST_F(MgrStatisticsRunTest, TheDistanceIsThePositionPastTheOffsetAndABackwardPositionLeavesIt) {
  GoalRecorder goals;
  stats.AddStat(MgrStatistics::kStartOffset, 120.0f);
  stats.AddStat(MgrStatistics::kRunPosition, 500.0f);
  EXPECT_EQ(stats.GetStat(MgrStatistics::kDistance), 380.0f);
  stats.ResetStat(MgrStatistics::kRunPosition);
  stats.AddStat(MgrStatistics::kRunPosition, 100.0f);
  EXPECT_EQ(stats.GetStat(MgrStatistics::kDistance), 380.0f);
  EXPECT_EQ(goals.lines, (std::vector<std::string>{"5 380 380"}));
}

TEST_F(MgrStatisticsRunTest, EachWatchedKindPostsItsGoalEventAndTheLevelEndStopsThem) {
  GoalRecorder goals;
  MgrStatistics::EnemiesFilter() = [](float enemies) { return enemies * 3.0f; };  // ConvertEnemies
  stats.AddStat(MgrStatistics::kCoinsInLevel, 4.0f);
  stats.AddStat(MgrStatistics::kCoinsCollected, 1.0f);
  stats.AddStat(MgrStatistics::kEnemies, 2.0f);
  stats.AddStat(MgrStatistics::kRunTime, 61.5f);
  stats.ResetStat(MgrStatistics::kRunTime);
  stats.AddStat(MgrStatistics::kRunTime, 0.0f);  // the run time starts again
  for (std::int32_t kind : {MgrStatistics::kBonusLevel, MgrStatistics::kDamaged, MgrStatistics::kDied,
                            MgrStatistics::kFinishLine, MgrStatistics::kBossDefeated, MgrStatistics::kBonusTokens})
    stats.AddStat(kind, 1.0f);
  EXPECT_EQ(goals.lines, (std::vector<std::string>{"11 4 4", "10 1 1", "8 6 6", "1 61 61", "restart", "1 0 0", "9 0 0",
                                                   "2 0 0", "3 0 0", "6 0 0", "7 0 0"}));

  struct Case {
    float end;
    std::vector<std::string> lines;
  } cases[] = {{0.0f, {"ended"}}, {1.0f, {"4 0 0", "ended"}}, {2.0f, {"4 0 0", "ended"}}, {3.0f, {"ended"}}};
  for (const Case& c : cases) {
    goals.lines.clear();
    stats.ResetStat(MgrStatistics::kLevelEnd);
    stats.AddStat(MgrStatistics::kLevelEnd, c.end);
    EXPECT_EQ(goals.lines, c.lines) << c.end;
  }
}

TEST(MgrStatisticsTest, OutsideARunOnlyTheListedKindsCount) {
  MgrStatistics stats;
  for (std::int32_t kind = 0; kind <= 23; ++kind) stats.AddStat(kind, 1.0f);
  std::vector<std::int32_t> counted;
  for (const auto& [kind, value] : stats.Stats()) {
    if (value != 0.0f) counted.push_back(kind);
  }
  EXPECT_EQ(counted, (std::vector<std::int32_t>{0, 8, 12, 21, 22, 23}));
  // A NaN amount is refused with its line and the statistic keeps its value.
  testkit::LogCapture log;
  stats.AddStat(23, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(stats.GetStat(23), 1.0f);
  EXPECT_TRUE(log.Contains("[MgrStatistics] statistic 23: a NaN amount is refused"));
  // The sum stops at the largest float.
  stats.AddStat(23, std::numeric_limits<float>::max());
  stats.AddStat(23, std::numeric_limits<float>::max());
  EXPECT_EQ(stats.GetStat(23), std::numeric_limits<float>::max());
}

TEST(MgrStatisticsTest, AStatisticBecomesACountSaturatingAtBothEnds) {
  const struct {
    float value;
    std::uint32_t count;
  } cases[] = {{0.0f, 0u},
               {3.9f, 3u},
               {-1.0f, 0u},
               {-std::numeric_limits<float>::infinity(), 0u},
               {std::numeric_limits<float>::quiet_NaN(), 0u},
               {4294967040.0f, 4294967040u},  // the largest float below 2^32
               {4294967296.0f, 4294967295u},
               {1e30f, 4294967295u},
               {std::numeric_limits<float>::infinity(), 4294967295u}};
  for (const auto& c : cases) EXPECT_EQ(StatToUint32(c.value), c.count) << c.value;
}

TEST(MgrStatisticsTest, TotalsAddSaturatingAndTheRunFoldsIntoThem) {
  MgrStatistics stats;
  stats.FoldRunIntoTotals();  // no run: nothing, not even zero entries
  EXPECT_TRUE(stats.Totals().empty());
  stats.AddToTotal(MgrStatistics::kTotalRingsEarned, 4294967290u);
  stats.AddToTotal(MgrStatistics::kTotalRingsEarned, 10u);
  EXPECT_EQ(stats.GetTotal(MgrStatistics::kTotalRingsEarned), 4294967295u);

  stats.counting = true;
  stats.AddToTotal(MgrStatistics::kTotalDistance, 4294967000u);
  stats.AddStat(MgrStatistics::kStartOffset, 0.0f);
  stats.AddStat(MgrStatistics::kRunPosition, 1000.0f);
  stats.AddStat(MgrStatistics::kEnemies, -5.0f);  // a negative count folds as 0
  stats.AddStat(MgrStatistics::kBossDefeated, 1.0f);
  stats.AddStat(MgrStatistics::kBonusLevel, 1.0f);
  stats.counting = false;  // the result screen reports after the level end
  stats.AddStat(MgrStatistics::kPerfectRuns, 1.0f);
  stats.AddStat(MgrStatistics::kPerfectBossRuns, 1.0f);
  stats.AddStat(MgrStatistics::kStarsEarned, 3.0f);
  stats.FoldRunIntoTotals();
  EXPECT_EQ(stats.GetTotal(MgrStatistics::kTotalDistance), 4294967295u);  // saturates
  EXPECT_EQ(stats.GetTotal(MgrStatistics::kTotalEnemies), 0u);
  EXPECT_EQ(stats.GetTotal(MgrStatistics::kTotalBosses), 1u);
  EXPECT_EQ(stats.GetTotal(MgrStatistics::kTotalRingsEarned), 4294967295u);  // not folded
  EXPECT_EQ(stats.GetTotal(MgrStatistics::kTotalPerfects), 2u);
  EXPECT_EQ(stats.GetTotal(MgrStatistics::kTotalBonusLevels), 1u);
  EXPECT_EQ(stats.GetTotal(MgrStatistics::kTotalStars), 3u);
}

TEST(MgrStatisticsTest, TotalsRoundTripThroughTheirRecords) {
  RecordDB tree;
  {
    MgrStatistics stats;
    stats.AddToTotal(MgrStatistics::kTotalDistance, 380u);
    stats.AddToTotal(MgrStatistics::kTotalStars, 4294967295u);  // keeps its bits in the int32 record
    stats.SaveToRecord(tree);
  }
  for (std::int32_t index = 0; index < MgrStatistics::kTotalCount; ++index)
    EXPECT_TRUE(tree.Exists(kiv::String(std::string("Statistic ") + MgrStatistics::TotalName(index)))) << index;
  EXPECT_STREQ(MgrStatistics::TotalName(3), "RingsEarned");

  MgrStatistics loaded;
  loaded.AddToTotal(MgrStatistics::kTotalEnemies, 7u);
  loaded.LoadFromRecord(tree);
  EXPECT_EQ(loaded.GetTotal(MgrStatistics::kTotalDistance), 380u);
  EXPECT_EQ(loaded.GetTotal(MgrStatistics::kTotalStars), 4294967295u);
  EXPECT_EQ(loaded.GetTotal(MgrStatistics::kTotalEnemies), 0u);  // the saved 0 replaces it

  // A record of another type loads as 0; an absent one leaves the total.
  RecordDB odd;
  odd.Set(kiv::String("Statistic Distance"), RecordDB::Record::String("380"));
  loaded.LoadFromRecord(odd);
  EXPECT_EQ(loaded.GetTotal(MgrStatistics::kTotalDistance), 0u);
  EXPECT_EQ(loaded.GetTotal(MgrStatistics::kTotalStars), 4294967295u);
  // A new game empties them.
  loaded.OnProfileReset();
  EXPECT_TRUE(loaded.Totals().empty());
}

}  // namespace
