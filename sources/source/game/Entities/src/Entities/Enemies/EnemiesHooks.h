#pragma once
// EnemiesHooks: what the enemies ask of the game libraries above the entity library. The
// characters library installs its part at start (tests through testkit's LevelHarness or their
// own fakes). A hook left empty leaves its step out.
#include <functional>

struct EnemiesHooks {
  // Characters: tells the main character whether enemies are to be expected in the chunk the
  // runner is in (its enemiesInChunk flag); nothing without a main character.
  std::function<void(bool expected)> setEnemiesInChunk;

  // The process-wide hooks.
  static EnemiesHooks& Instance();
};
