#pragma once
// CollectiblesHooks: what the collectibles and magnets ask of the game libraries above the entity
// library: the run's statistics, currency and rewards (profile), the buddies' magnet-radius ability
// and the main character's state (the boosters are the level's BoosterControl, the mini-games and
// the goals manager's mode its RunMode). Each library installs its part at start (the game installs every part; tests
// through testkit's LevelHarness or their own fakes). A hook left empty leaves its step out.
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

  // Buddies: the active "IncreaseMagnetRadius" ability: false when no active buddy has one;
  // otherwise true, with its value when its effect is active (0 when not) and how to use one
  // charge of that very ability.
  std::function<bool(float& bonus, std::function<void()>& useCharge)> magnetRadiusAbility;

  // Characters: whether the main character's current ability is its death.
  std::function<bool()> mainCharacterDying;

  // The process-wide hooks.
  static CollectiblesHooks& Instance();
};
