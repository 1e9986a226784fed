// Granting rewards: each type reaches its owner (the currencies, the inventory, the energy counter)
// and a reward of nothing, of no character or of an unknown buddy grants nothing.
#include <gtest/gtest.h>

#include <string>

#include "Profile/CurrencyManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "testkit/GameStage.h"
#include "testkit/LogCapture.h"

namespace {

// Drives RewardData's grant calls against live managers and reads the result back from each owner.
// Grant is handed nothing but rewards, so the managers it credits are the ones this fixture keeps
// alive as members. The name lookup for buddies is a static hook: the fixture swaps in its own for
// the length of one test and puts the old one back afterwards.
class RewardGrantTest : public testkit::GameStage {
 protected:
  RewardGrantTest() {
    profiles_.Load(nullptr);
    saved_ = RewardData::buddyTypeOfName;
    // The buddies install the real names; one buddy is enough to tell a known name from others.
    RewardData::buddyTypeOfName = [](const kiv::String& name, std::int32_t& type) {
      // The type is written even when the name does not match, so the return value alone tells
      // whether the buddy exists.
      type = 3;
      return name == kiv::String("Kib_pim");
    };
  }
  ~RewardGrantTest() override { RewardData::buddyTypeOfName = saved_; }

  // The argument order differs from the field order of the struct: amount comes second here and
  // last there. The default character 10 stands for no character, so a type 2 reward must name
  // another one.
  static RewardData Reward(std::int32_t type, std::int32_t amount, std::int32_t character = 10, const char* param = "",
                           std::int32_t booster = 8) {
    return RewardData{type, character, kiv::String(param), booster, amount};
  }

  ProfileManager profiles_;
  CurrencyManager currencies_;
  InventoryMgr inventory_;
  std::function<bool(const kiv::String&, std::int32_t&)> saved_;
};

TEST_F(RewardGrantTest, EachTypeReachesItsOwner) {
  testkit::LogCapture log;
  const std::int32_t soft = currencies_.GetAmount(CurrencyManager::kSoftCurrency);
  const std::int32_t hard = currencies_.GetAmount(CurrencyManager::kHardCurrency);
  // The type decides which field matters: type 2 reads the character (4), type 3 the buddy name,
  // type 4 the booster (2), and the amount is the count. The upper-case name must still find buddy
  // 3.
  RewardData::Grant({Reward(0, 200), Reward(1, 3), Reward(2, 1, 4), Reward(3, 2, 10, "KIB_PIM"),
                     Reward(4, 5, 10, "", 2), Reward(7, 6), Reward(6, 9), Reward(8, 9)});
  EXPECT_EQ(currencies_.GetAmount(CurrencyManager::kSoftCurrency), soft + 200);
  EXPECT_EQ(currencies_.GetAmount(CurrencyManager::kHardCurrency), hard + 3);
  ASSERT_FALSE(currencies_.GetHistory().empty());
  EXPECT_EQ(CurrencyManager::ReasonOf(*currencies_.GetHistory().back()), 10);
  EXPECT_EQ(inventory_.GetItemCount(ItemCharacterCard(4)), 1);
  EXPECT_EQ(inventory_.GetItemCount(ItemBuddyCard(3)), 2);
  EXPECT_EQ(inventory_.GetItemCount(ItemBooster(2)), 5);
  EXPECT_EQ(inventory_.GetItemCount(ItemBonusEggFragment()), 6);
  for (const auto& [type, items] : inventory_.CurrentItems()) {
    for (const auto& item : items) EXPECT_EQ(item->reason, InventoryItem::kReasonReward) << type;
  }
  EXPECT_FALSE(log.Contains("non-existing buddy"));
}

TEST_F(RewardGrantTest, NothingNoCharacterAndAnUnknownBuddyGrantNothing) {
  testkit::LogCapture log;
  // Four ways to get nothing: an amount of 0, a card of character 10, a buddy the hook rejects,
  // and a valid character 4 with an amount of 0. The two in the middle must also leave a line in
  // the log.
  RewardData::Grant({Reward(0, 0), Reward(2, 1, 10), Reward(3, 1, 10, "Kib_nobody"), Reward(2, 0, 4)});
  EXPECT_TRUE(inventory_.CurrentItems().empty());
  EXPECT_TRUE(log.Contains("Attempt to reward Player with non-existing buddy: Kib_nobody."));
  EXPECT_TRUE(log.Contains("[RewardData] a character card of no character (10) grants nothing"));
}

TEST_F(RewardGrantTest, EnergyPassesTheCapAndStopsAtTheCountersLimit) {
  Energy& energy = profiles_.GetProfile()->energy;
  // The reference is to the loaded profile's own counter, the one a grant changes. From 5 points
  // at a cap of 5, a reward of 5 gives 10, and a further 1000 would make 1010 but stops at 255.
  energy.SetState(5, 5, 600, 0, 0, true);  // at its cap
  Reward(5, 5).Grant();
  EXPECT_EQ(energy.Points(), 10);
  Reward(5, 1000).Grant();
  EXPECT_EQ(energy.Points(), 255);
}

}  // namespace
