// The reward notices as the game states give them: a character reveal per character card and one
// reward list for the rest reach the pop-up layer through the gate, reveals first.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "GameStates/RunScreensService.h"
#include "Rewards/RewardsManager.h"
#include "Screens/ScreenManager.h"

namespace {

// Wires the reward manager to the real notice service, so the test reads the finished pop-up queue
// and not a recorder. The screen group is a global owner: it is set before a notice can be queued
// and cleared at the end.
class RewardScreensTest : public ::testing::Test {
 protected:
  RewardScreensTest() { ScreenGroup::SetOwner(std::make_shared<ScreenGroup>()); }
  ~RewardScreensTest() override { ScreenGroup::SetOwner(nullptr); }

  ScreenManager screens_;
  PopUpGate gate_;
  RunScreensService service_;
  // Refers to service_, which therefore has to be declared before it.
  RewardsManager rewards_{service_};
};

TEST_F(RewardScreensTest, RevealsComeBeforeTheListOfTheOtherRewards) {
  // The first number is the reward's type and the last its amount. Type 2 is a character card
  // whose second number is the character, here 4 and 7. The cards are mixed with other rewards on
  // purpose, so the grouping cannot come from the input's order.
  rewards_.ShowRewardNotices({RewardData{0, 10, kiv::String(), 8, 300}, RewardData{2, 4, kiv::String(), 8, 1},
                              RewardData{4, 10, kiv::String(), 2, 2}, RewardData{2, 7, kiv::String(), 8, 1}});
  const ScreenList* list = ScreenGroup::Instance()->List(2);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Entries().size(), 3u);
  std::vector<std::int32_t> characters;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& [screen, priority] = list->Entries()[i];
    EXPECT_EQ(priority, 15);  // on the pop-up layer (2), before the list
    // The kind is asserted first because the static_cast below checks nothing itself.
    ASSERT_EQ(screen->groupKind, GS_PopUpCharacterReveal::kPopUpKind);
    const auto* reveal = static_cast<const GS_PopUpCharacterReveal*>(screen.get());
    EXPECT_EQ(reveal->sceneName, "popups/character_reveal");
    characters.push_back(reveal->characterId);
  }
  EXPECT_EQ(characters, (std::vector<std::int32_t>{4, 7}));
  const auto& [screen, priority] = list->Entries()[2];
  EXPECT_EQ(priority, 14);
  ASSERT_EQ(screen->groupKind, GS_PopUpGachaReward::kPopUpKind);
  const auto* rewardList = static_cast<const GS_PopUpGachaReward*>(screen.get());
  EXPECT_EQ(rewardList->sceneName, "gacha/reward");
  // The two character cards are gone from the list, and the remaining rewards keep their given
  // order.
  ASSERT_EQ(rewardList->rewards.size(), 2u);
  EXPECT_EQ(rewardList->rewards[0].amount, 300);
  EXPECT_EQ(rewardList->rewards[1].type, 4);
}

}  // namespace
