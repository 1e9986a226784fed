#pragma once
// characters library installs its part at start (tests through testkit's LevelHarness or their own
// fakes); the run statistics of a defeat go to the level's RunRecords. A hook left empty leaves its
// step out.
// EnemiesHooks: what the enemies ask of the game libraries above the entity library (the main
// character is the level's Runner): the profile library installs the run statistics, the game modes
// the boss fight's end (tests through testkit's LevelHarness or their own fakes). A hook left empty
// leaves its step out.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/KivString.h"
#include "core/Signal.h"

class BossEnemyEntity;

struct EnemiesHooks {


  // The boss fight.

  // The process-wide hooks.
  static EnemiesHooks& Instance();
};
