#pragma once
// CollectiblesHooks: what the collectibles and magnets ask of the game libraries above the entity
// library: the goals manager's mode, the buddies' magnet-radius ability and the main character's
// state (the boosters are the level's BoosterControl, what the run is credited with its
// RunRecords). Each library installs its part at start (the game installs every part; tests
// library: the run's statistics, currency and rewards (profile), the buddies' magnet-radius ability
// and the main character's state (the boosters are the level's BoosterControl, the mini-games and
// the goals manager's mode its RunMode). Each library installs its part at start (the game installs every part; tests
// through testkit's LevelHarness or their own fakes). A hook left empty leaves its step out.
#include <cstdint>
#include <functional>

struct CollectiblesHooks {

  // Buddies: the active "IncreaseMagnetRadius" ability: false when no active buddy has one;
  // otherwise true, with its value when its effect is active (0 when not) and how to use one
  // charge of that very ability.
  std::function<bool(float& bonus, std::function<void()>& useCharge)> magnetRadiusAbility;

  // Characters: whether the main character's current ability is its death.
  std::function<bool()> mainCharacterDying;

  // The process-wide hooks.
  static CollectiblesHooks& Instance();
};
