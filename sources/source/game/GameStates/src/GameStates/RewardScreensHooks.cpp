/*
 * Fills the two reward hooks with factories for the reveal and reward list pop-ups; each call
 * makes a new pop-up and returns it as a ScreenBase without opening it here.
 */
#include "GameStates/RewardScreensHooks.h"

#include <memory>

#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "Rewards/RewardsHooks.h"

void InstallRewardScreensHooks() {
  RewardsHooks& hooks = RewardsHooks::Instance();
  hooks.makeCharacterReveal = [](std::int32_t characterId) {
    return std::static_pointer_cast<ScreenBase>(std::make_shared<GS_PopUpCharacterReveal>(characterId));
  };
  hooks.makeRewardList = [](const std::vector<RewardData>& rewards) {
    return std::static_pointer_cast<ScreenBase>(std::make_shared<GS_PopUpGachaReward>(rewards));
  };
}
