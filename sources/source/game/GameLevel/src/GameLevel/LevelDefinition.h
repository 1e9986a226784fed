#pragma once
// LevelDefinition: a level of the level data as the level reads it: its type, its loops count, its
// chunk sequence and the sequence of its bonus level. The mission manager holds the current
// mission's (LevelHooks::currentLevelDefinition reaches it).
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"

struct MissionBossDef;

// A list of chunk names and function items of the label language.
using ChunkSequence = std::vector<kiv::String>;

struct LevelDefinition {
  // The level types the level data names (the mission types: a tutorial level is a mission of its own).
  enum Type : std::int32_t { kFinite = 0, kLooped = 1, kInfinite = 2, kBoss = 3, kTutorial = 4 };
  std::int32_t levelType = kFinite;
  std::int32_t loopsCount = 0;
  std::shared_ptr<const ChunkSequence> sequence;
  std::shared_ptr<const ChunkSequence> bonusSequence;
  // The TimeFreeze booster boxes' cooldowns, in seconds (whole numbers in the level data): before
  // the first box, between boxes, and the growth of that interval with each box revealed.
  float timeFreezeCooldownInitial = 0.0f;
  float timeFreezeCooldownAnother = 0.0f;
  float timeFreezeCooldownIncrease = 0.0f;
  // The boss of a boss mission (none for other missions).
  std::shared_ptr<const MissionBossDef> boss;
};
