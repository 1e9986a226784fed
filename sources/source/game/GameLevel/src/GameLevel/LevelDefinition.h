#pragma once
// LevelDefinition: a level of the level data as the level reads it: its type, its loops count, its
// chunk sequence and the sequence of its bonus level. The mission manager holds the current
// mission's (the level reaches it through its run records, GameLevel::Records).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"

struct MissionBossDef;

// A list of chunk names and function items of the label language.
using ChunkSequence = std::vector<kiv::String>;

// A star goal of a mission: the mission's index and the star it earns (0 to 2), its kind (Collect 0,
// PerfectRun 1, PerfectBoss 2, Distance 3, FinishLine 4, Defeat 5, BonusLevelTriggered 6,
// CollectAll 7, BossDefeated 8; 10 for none), its target "n", what it asks of the runner
// (character id, 10 any; team, 4 any; character type, 4 any) and its time in whole seconds, unless
// it carries none.
// The runner's teams and character types as the data names them (letter case ignored), by value.
inline constexpr std::array<const char*, 3> kRunnerTeamNames = {"Hero", "Brennacks", "Dark"};
inline constexpr std::array<const char*, 3> kCharacterTypeNames = {"Speed", "Fly", "Power"};
// The nine playable characters' names as the data writes them, by character id.
inline constexpr std::array<const char*, 9> kCharacterNames = {"Vexil",   "Brusk",  "Gorran", "Lissik", "Pennit",
                                                               "Grumbar", "Umbrax", "Cressa", "Torvek"};
// The character of a text, ASCII case ignored ("Vexil" … "Torvek"): its id and true; 10 and false
// for anything else (null reads as empty).
inline bool CharacterIdFromName(const kiv::String& name, std::int32_t& id) {
  id = kiv::IndexOfNoCase(kCharacterNames, name.IsNull() ? "" : name.CStr());
  if (id >= 0) return true;
  id = 10;
  return false;
}

struct StarGoal {
  static constexpr std::int32_t kNoGoal = 10;
  std::int32_t levelIndex = 0;
  std::int32_t starId = 0;
  std::int32_t type = 0;
  std::int32_t n = 0;
  std::int32_t characterId = 10;
  std::int32_t team = 4;
  std::int32_t characterType = 4;
  std::int32_t timeS = 0;
  bool noTime = true;
  // The goal's three parameters (target and the runner it asks for) and kind, compared.
  bool SameAs(const StarGoal& o) const {
    return type == o.type && n == o.n && characterId == o.characterId && team == o.team &&
           characterType == o.characterType;
  }
};

// A world-map location of the level data: its id (0 to 3), the total stars that make it available,
// its localization text and its internal name.
struct LocationDef {
  std::int32_t id = 0;
  std::uint32_t starsToUnlock = 0;
  kiv::String localization;
  kiv::String name;
};

// A level of the level data. A story mission is one too: its index, name, location, the mission
// whose stars unlock it (below 1: none), the total stars it needs (0: none), its reward and story
// packs, the character type it hints at ("Speed" 0, "Fly" 1, "Power" 2, 3 none) and its star goals.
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
  // The mission's star goals by star id (the first starGoalCount are read from the data) and the
  // goals completed in earlier runs (bit i for goal i).
  StarGoal starGoals[3];
  std::uint32_t starGoalCount = 0;
  std::uint32_t completedGoals = 0;
  std::int32_t index = 0;
  kiv::String name;
  std::shared_ptr<const LocationDef> location;
  std::int32_t unlockAfterLevel = 0;
  std::uint32_t starsToUnlock = 0;
  kiv::String rewardPack;
  kiv::String storyPack;
  kiv::String bonusSequenceName;
  std::int32_t missionHint = 3;
};
