#pragma once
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
  // Profile: adds to a run statistic (MgrStatistics::AddStat).
  std::function<void(std::int32_t kind, float amount)> addStat;

  // The boss fight.
  // Game modes: the boss of the running boss mini-game, or null.
  std::function<BossEnemyEntity*()> currentBoss;
  // Game modes: the boss started dying (the normal game mode's boss-defeated flag).
  std::function<void()> bossDying;
  // Game modes: the boss is defeated; the run ends and the fly bonus level follows.
  std::function<void()> bossDefeated;
  // HUD: the boss's health changed (the boss bar is rebuilt).
  std::function<void(const BossEnemyEntity& boss)> bossHealthChanged;

  // The process-wide hooks.
  static EnemiesHooks& Instance();
};
