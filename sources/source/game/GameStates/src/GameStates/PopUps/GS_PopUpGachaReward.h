#pragma once
// GS_PopUpGachaReward: the pop-up that lists rewards the player has just obtained (kind 24, scene
// "gacha/reward"). For now the rewards it lists; its item views come with the pop-ups.
#include <cstdint>
#include <utility>
#include <vector>

#include "GameStates/PopUps/GS_PopUp.h"
#include "Profile/LevelRunInfo.h"

class GS_PopUpGachaReward : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 24;

  explicit GS_PopUpGachaReward(std::vector<RewardData> rewards) : GS_PopUp(kPopUpKind), rewards(std::move(rewards)) {
    sceneName = "gacha/reward";
  }

  std::vector<RewardData> rewards;
};
