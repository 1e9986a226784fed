#pragma once
// CollectiblesHooks: what the collectibles and magnets ask of the game libraries above the entity
// library: the run's statistics, currency and rewards (profile), the goals manager's mode and the
// mini-game's state (the boosters, the buddies and the main character are the level's roles). Each
// library installs its part at start (the game installs every part; tests through testkit's
// LevelHarness or their own fakes). A hook left empty leaves its step out.
#include <cstdint>
#include <functional>

struct CollectiblesHooks {
  // Profile: adds to a run statistic (MgrStatistics::AddStat).
  std::function<void(std::int32_t kind, float amount)> addStat;
  // Profile: earns currency (CurrencyManager::Earn).
  std::function<void(std::int32_t currency, std::int32_t amount, std::int32_t reason)> earnCurrency;
  // Profile: raises the run's special-ring total (LevelRunInfo, the reward of kind 1) by the score.
  std::function<void(std::uint32_t score)> addSpecialRings;
  // Profile: adds a booster reward (kind 4, the booster type as its parameter, amount 1) to the
  // run's reward list, raising an equal reward's amount instead when there is one.
  std::function<void(std::int32_t boosterType)> addBoosterReward;

  // Goals: the goals manager's mode value (no goals manager: none, 0).
  std::function<std::int32_t()> goalsMode;

  // Game modes: the running mini-game's state; false when none runs.
  std::function<bool(std::int32_t& state)> miniGameState;

  // The process-wide hooks.
  static CollectiblesHooks& Instance();
};
