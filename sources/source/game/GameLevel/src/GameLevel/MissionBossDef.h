#pragma once
// MissionBossDef: the boss of a boss mission as the level data gives it: its health, the rings each
// hit drops and their spread, the ramming period, the weighted attack patterns (each a copy of the
// named pattern's attacks) and the boss-run chunk list (the level's sequence with the suffix "_BR").
#include <cstdint>
#include <memory>
#include <vector>

#include "GameLevel/LevelDefinition.h"
#include "core/KivString.h"

// One attack of a pattern: the root entity of that name is launched at the attack's height, and
// the next attack follows after the wait ("timeWait", seconds).
struct BossAttack {
  kiv::String name;
  float height = 0.0f;
  float timeWait = 0.0f;
};

// A pattern of the level data's attack patterns: its name and its attacks in order.
struct AttackPatternDef {
  kiv::String name;
  std::vector<std::shared_ptr<const BossAttack>> attacks;
};

// A pattern as a boss names it: its weight among the boss's patterns and its attacks in order.
struct BossAttackPatternRef {
  kiv::String name;
  float weight = 0.0f;
  std::vector<std::shared_ptr<const BossAttack>> attacks;
};

struct MissionBossDef {
  std::int32_t levelId = 0;
  std::uint32_t health = 0;
  std::uint32_t ringsPerHit = 0;
  std::uint32_t rings10PerHit = 0;
  float ringsPerHitDeviation = 0.0f;
  float hcchance = 0.0f;
  float rammingPeriod = 0.0f;  // seconds
  std::vector<std::shared_ptr<const BossAttackPatternRef>> attackPatterns;
  std::shared_ptr<const ChunkSequence> bossRunSequence;
};
