#pragma once
// RewardsHooks: the two notice pop-ups, which live with the game's screens above this library. The
// game states install them at start; a maker left empty opens nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Profile/LevelRunInfo.h"

class ScreenBase;

struct RewardsHooks {
  static RewardsHooks& Instance();

  // The character reveal pop-up (kind 33) of one character id.
  std::function<std::shared_ptr<ScreenBase>(std::int32_t characterId)> makeCharacterReveal;
  // The reward list pop-up (kind 24) of a list of rewards.
  std::function<std::shared_ptr<ScreenBase>(const std::vector<RewardData>& rewards)> makeRewardList;
};
