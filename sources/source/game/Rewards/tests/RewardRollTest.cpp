// Rolling reward packs: each logic's roll, merging the results, and the pools' weighted draws from
// the C library's generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "GameLevel/RunScreens.h"
#include "Rewards/Logic/RewardLogicPool.h"
#include "Rewards/Logic/RewardLogicSpoils.h"
#include "Rewards/Logic/RewardLogicValue.h"
#include "Rewards/RewardsManager.h"
#include "testkit/LogCapture.h"

namespace {

// Gives each test a manager of its own, filled from XML text through the same LoadXml the database
// uses. That manager is also the process-wide instance, which is how a Pool logic finds the pool
// it names.
class RewardRollTest : public ::testing::Test {
 protected:
  void Load(const char* xml) {
    pugi::xml_document document;
    // A failed assertion leaves only this helper, so the test itself goes on with an empty
    // manager.
    ASSERT_TRUE(document.load_string(xml)) << xml;
    rewards_.LoadXml(document);
  }
  const RewardPack& Pack(const char* name) {
    const RewardPack* pack = rewards_.FindPack(kiv::String(name));
    EXPECT_NE(pack, nullptr) << name;
    // A missing pack has already failed the test; the static empty pack gives the returned
    // reference something that outlives the call.
    static const RewardPack kNone;
    return pack ? *pack : kNone;
  }
  static std::vector<std::int32_t> Amounts(const std::vector<RewardData>& rewards) {
    std::vector<std::int32_t> amounts;
    for (const RewardData& reward : rewards) amounts.push_back(reward.amount);
    return amounts;
  }

  // Declared before the manager, which keeps a reference to the screens and has to be destroyed
  // first.
  NullRunScreens screens_;
  RewardsManager rewards_{screens_};
};

// RollAll with true adds each result to an equal reward already in the list, and with false it
// empties the list and keeps the results apart. Results with amount 0 do not reach the list in
// either mode.
TEST_F(RewardRollTest, MergingAddsEqualRewardsAndWithoutItEachRollStands) {
  Load(
      "<rewards><packs>"
      "<pack name=\"double\"><items><item logic=\"Value\" type=\"SoftCurrency\" amount=\"100\"/>"
      "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"100\"/></items></pack>"
      "<pack name=\"buddies\"><items><item logic=\"Value\" type=\"BuddyCard\" param=\"kib_pim\" amount=\"1\"/>"
      "<item logic=\"Value\" type=\"HardCurrency\" amount=\"0\"/>"  // amount 0: dropped
      "<item logic=\"Pool\" param=\"nowhere\"/>"                    // no such pool: nothing
      "<item logic=\"Lottery\"/></items></pack>"                    // an empty handle: nothing
      "</packs></rewards>");
  std::vector<RewardData> out;
  // Two rolls of 100 in the same currency merge into one record of 200.
  RewardLogic::RollAll(Pack("double").logics, out, true);
  EXPECT_EQ(Amounts(out), std::vector<std::int32_t>{200});
  RewardLogic::RollAll(Pack("double").logics, out, false);  // drops what the list held
  EXPECT_EQ(Amounts(out), (std::vector<std::int32_t>{100, 100}));

  // A buddy card of the same name in another case adds to the one held; another buddy's does not.
  out = {RewardData{3, 10, kiv::String("Kib_pocko"), 8, 5}, RewardData{3, 10, kiv::String("KIB_PIM"), 8, 2}};
  // Only the kib_pim card adds something: its 1 joins the 2 held under KIB_PIM and makes 3, while
  // Kib_pocko stays at 5. The other three items give nothing, so the list keeps its two records.
  RewardLogic::RollAll(Pack("buddies").logics, out, true);
  EXPECT_EQ(Amounts(out), (std::vector<std::int32_t>{5, 3}));
  // Rolled singly, a pool that is not found, an item of unknown kind and a default handle each
  // give a reward of amount 0, with no failure.
  EXPECT_EQ(RewardLogic::Roll(Pack("buddies").logics[2]).amount, 0);
  EXPECT_EQ(RewardLogic::Roll(Pack("buddies").logics[3]).amount, 0);
  EXPECT_EQ(RewardLogic::Roll(RewardLogic()).amount, 0);
}

// The item of ratio 0 gets no entry, so the other two share the sum of 4: 1/4 is 0.25 and 3/4 is
// 0.75.
TEST_F(RewardRollTest, APoolDrawsByItsProbabilitiesAndTheTopOfTheRangeDrawsNothing) {
  Load(
      "<rewards><pools><pool name=\"weighted\"><items>"
      "<item type=\"SoftCurrency\" amount=\"1\" ratio=\"1\"/>"
      "<item type=\"SoftCurrency\" amount=\"2\" ratio=\"0\"/>"
      "<item type=\"SoftCurrency\" amount=\"3\" ratio=\"3\"/>"
      "</items></pool></pools></rewards>");
  const RewardPool* pool = rewards_.FindPool(kiv::String("weighted"));
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->entries.size(), 2u);
  EXPECT_DOUBLE_EQ(pool->entries[0].probability, 0.25);
  EXPECT_DOUBLE_EQ(pool->entries[1].probability, 0.75);
  // A quarter of 2147483647 is 536870911.75, so 536870911 is the last draw of the first entry and
  // 536870912 the first of the second. The largest draw divides to exactly 1.0, beyond the end of
  // the last span, and gives the empty reward.
  const struct {
    std::uint32_t draw;
    std::int32_t amount;
  } cases[] = {{0u, 1}, {536870911u, 1}, {536870912u, 3}, {2147483646u, 3}, {2147483647u, 0}};
  for (const auto& c : cases) EXPECT_EQ(pool->PickFor(c.draw).amount, c.amount) << c.draw;
  EXPECT_EQ(RewardPool().PickFor(0).amount, 0);  // an empty pool
}

TEST_F(RewardRollTest, SeededRollsRepeatThroughTheLibrarysGenerator) {
  Load(
      "<rewards><packs><pack name=\"lucky\"><items><item logic=\"Pool\" param=\"coins\"/></items></pack></packs>"
      "<pools><pool name=\"coins\"><items>"
      "<item type=\"SoftCurrency\" amount=\"10\" ratio=\"1\"/><item type=\"HardCurrency\" amount=\"20\" ratio=\"1\"/>"
      "<item type=\"Energy\" amount=\"30\" ratio=\"2\"/></items></pool></pools></rewards>");
  auto rolls = [this](unsigned seed) {
    // Seeding inside the lambda restarts the sequence for each run, so two runs with one seed can
    // be compared roll by roll.
    std::srand(seed);
    std::vector<std::int32_t> amounts;
    for (int i = 0; i < 32; ++i) amounts.push_back(RewardLogic::Roll(Pack("lucky").logics[0]).amount);
    return amounts;
  };
  const std::vector<std::int32_t> first = rolls(7);
  EXPECT_EQ(rolls(7), first);
  EXPECT_NE(rolls(8), first);
  // By their shares, 32 rolls should bring about 8, 8 and 16 of the three amounts, enough for each
  // to turn up.
  for (std::int32_t amount : {10, 20, 30}) EXPECT_NE(std::count(first.begin(), first.end(), amount), 0) << amount;

  // A pool replaced later is the one the next roll draws from.
  pugi::xml_document replacement;
  replacement.load_string(
      "<rewards><pools><pool name=\"COINS\"><items><item type=\"HardCurrency\" amount=\"5\" ratio=\"1\"/>"
      "</items></pool></pools></rewards>");
  RewardsManager later(screens_);  // the process-wide manager the logic asks
  later.LoadXml(replacement);
  // The pack still comes from the fixture's manager, but its logic looks the pool up in the later
  // one at the time of the roll. There "COINS" matches "coins" and its single entry has
  // probability 1, so the amount is 5.
  EXPECT_EQ(RewardLogic::Roll(Pack("lucky").logics[0]).amount, 5);
}

// A refused ratio must neither get an entry nor reach the sum: the one item left has 2/2, a
// probability of 1.
TEST_F(RewardRollTest, ARatioThatIsNoFiniteNumberIsRefusedWithALine) {
  // Opened before the load so that it catches the lines written while the pool is read.
  testkit::LogCapture log;
  Load(
      "<rewards><pools><pool name=\"odd\"><items>"
      "<item type=\"SoftCurrency\" amount=\"1\" ratio=\"nan\"/><item type=\"SoftCurrency\" amount=\"2\" ratio=\"inf\"/>"
      "<item type=\"SoftCurrency\" amount=\"3\" ratio=\"2\"/></items></pool></pools></rewards>");
  const RewardPool* pool = rewards_.FindPool(kiv::String("odd"));
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->entries.size(), 1u);
  EXPECT_DOUBLE_EQ(pool->entries[0].probability, 1.0);
  EXPECT_EQ(log.Count("[RewardsManager] pool 'odd': a ratio that is no finite number is refused"), 2u);
}

// A Spoils logic holds only a reward kind and takes the amount from the current run when it is
// rolled, so the same pack gives other results as the record changes.
TEST_F(RewardRollTest, SpoilsReadTheRunRecord) {
  InventoryMgr inventory;
  Load(
      "<rewards><packs><pack name=\"spoils\"><items><item logic=\"Spoils\" type=\"HardCurrency\"/>"
      "<item logic=\"Spoils\" type=\"Booster\"/><item logic=\"Spoils\" type=\"SoftCurrency\"/>"
      "<item logic=\"Spoils\" type=\"Energy\"/></items></pack></packs></rewards>");
  const RewardPack& pack = Pack("spoils");
  ASSERT_EQ(pack.logics.size(), 4u);
  EXPECT_EQ(RewardLogic::Roll(pack.logics[1]).amount, 0);  // no booster picked up
  // A reference to the live record: what is written through it is what the next roll reads.
  LevelRunInfo& run = inventory.GetRunInfo();
  run.hardCurrency.amount = 12;
  run.AddReward(RewardData{4, 10, kiv::String(), 2, 1});
  run.AddReward(RewardData{4, 10, kiv::String(), 5, 1});
  run.ringsHeld.amount = 30;
  run.ringsBanked.amount = 45;
  std::vector<RewardData> out;
  RewardLogic::RollAll(pack.logics, out, false);
  // Four logics give three rewards, because the Energy one finds nothing to give. Hard currency
  // brings 12, the boosters bring one record, and the rings bring 30 + 45 = 75.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].type, RewardData::kHardCurrencyKind);
  EXPECT_EQ(out[0].amount, 12);
  EXPECT_EQ(out[1].type, RewardData::kBoosterKind);
  EXPECT_EQ(out[1].booster, 2);  // the first booster collected
  EXPECT_EQ(out[2].type, RewardData::kSoftCurrencyKind);
  EXPECT_EQ(out[2].amount, 75) << "the rings held and the rings banked";
  // Banked rings of another kind are not added.
  run.ringsBanked.type = RewardData::kHardCurrencyKind;
  // With the banked 45 now of another kind, only the 30 held count.
  EXPECT_EQ(RewardLogic::Roll(pack.logics[2]).amount, 30);
}

}  // namespace
