// The profile's side of the level: with the profile's managers the records read the mission's level
// data and credit the statistics, the currencies and the run's information; without them they read
// nothing and credit nothing.
#include <gtest/gtest.h>

#include <memory>

#include "Profile/CurrencyManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/RunRecordsService.h"

namespace {

// Checks RunRecordsService as a link between a level and whichever profile managers are alive. The
// service is built without arguments, so it must find the managers itself; here they live on the
// stack beside it, and the other test creates none. Values set on a manager are read through the
// service, and values credited through the service are read from the manager, which shows that
// both work on the same state.
TEST(RunRecordsServiceTest, TheRecordsReadTheMissionAndCreditTheProfilesManagers) {
  MissionManager missions;
  MgrStatistics statistics;
  statistics.counting = true;  // a run counts
  CurrencyManager currencies;
  InventoryMgr inventory;
  RunRecordsService records;

  LevelDefinition definition;
  definition.loopsCount = 3;
  missions.SetCurrentLevelDefinition(definition);
  missions.SetSequence(kiv::String("L_90042"), {kiv::String("A"), kiv::String("B")});
  missions.SetCurrentZone(2);
  missions.SetAllMissionsCompleted(true);
  ASSERT_NE(records.CurrentLevelDefinition(), nullptr);
  EXPECT_EQ(records.CurrentLevelDefinition()->loopsCount, 3);
  const std::shared_ptr<const ChunkSequence> sequence = records.FindSequence(kiv::String("L_90042"));
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->size(), 2u);
  // An id that was never set gives null, not an empty sequence.
  EXPECT_EQ(records.FindSequence(kiv::String("L_90043")), nullptr);
  EXPECT_TRUE(records.AllMissionsCompleted());
  // Starts at a value no zone was set to, so the 2 below can only have been written by the call.
  std::int32_t zone = -1;
  EXPECT_TRUE(records.CurrentZoneIndex(zone));
  EXPECT_EQ(zone, 2);

  // Adding accumulates, 1 + 2 = 3, while setting discards that sum and leaves 10, read here from
  // the statistics manager itself.
  records.AddStat(3, 1.0f);
  records.AddStat(3, 2.0f);
  EXPECT_EQ(records.RunStatistic(3), 3.0f);
  records.SetRunStatistic(3, 10.0f);  // replaces what was added
  EXPECT_EQ(statistics.GetStat(3), 10.0f);

  records.EarnCurrency(1, 1, 1);
  ASSERT_EQ(currencies.GetHistory().size(), 1u);
  EXPECT_EQ(currencies.GetHistory()[0]->currencyType, 1);
  EXPECT_EQ(CurrencyManager::ReasonOf(*currencies.GetHistory()[0]), 1);

  // Rings add up in a single reward, 5 + 7 = 12. Booster rewards are merged by booster: 2, 2 and 6
  // leave two entries, the first with an amount of 2.
  records.AddSpecialRings(5);
  records.AddSpecialRings(7);
  records.AddBoosterReward(2);
  records.AddBoosterReward(2);
  records.AddBoosterReward(6);
  // Held by reference, so the checks after the reset see the live run information and not an
  // earlier copy.
  const LevelRunInfo& run = inventory.GetRunInfo();
  EXPECT_EQ(run.hardCurrency.amount, 12);
  ASSERT_EQ(run.collectedItems.size(), 2u) << "an equal booster reward is raised, not repeated";
  EXPECT_EQ(run.collectedItems[0].booster, 2);
  EXPECT_EQ(run.collectedItems[0].amount, 2);
  EXPECT_EQ(run.collectedItems[1].type, RewardData::kBoosterKind);

  // A restart resets the run's information; the statistics are the game mode's to clear.
  records.ResetRunRecords();
  // After both resets the hard currency entry still has its kind, with an amount of 0, so later
  // rings have a valid reward to add to.
  records.ResetRunInfo();
  EXPECT_EQ(run.hardCurrency.amount, 0);
  EXPECT_EQ(run.hardCurrency.type, RewardData::kHardCurrencyKind);
  EXPECT_TRUE(run.collectedItems.empty());
  EXPECT_EQ(statistics.GetStat(3), 10.0f);
}

TEST(RunRecordsServiceTest, WithoutTheProfilesManagersNothingIsReadOrCredited) {
  RunRecordsService records;
  EXPECT_EQ(records.CurrentLevelDefinition(), nullptr);
  EXPECT_EQ(records.FindSequence(kiv::String("L_90042")), nullptr);
  EXPECT_FALSE(records.AllMissionsCompleted());
  // A failed read must leave the output alone, so the 7 has to survive the call.
  std::int32_t zone = 7;
  EXPECT_FALSE(records.CurrentZoneIndex(zone));
  EXPECT_EQ(zone, 7);
  // The writes are dropped, not stored in the service: statistic 3 reads as 0 after 1 was added.
  // The remaining calls only have to return without a manager to act on.
  records.AddStat(3, 1.0f);
  records.SetRunStatistic(4, 2.0f);
  EXPECT_EQ(records.RunStatistic(3), 0.0f);
  records.EarnCurrency(1, 1, 1);
  records.AddSpecialRings(5);
  records.AddBoosterReward(2);
  records.ResetRunRecords();
  records.ResetRunInfo();
}

}  // namespace
