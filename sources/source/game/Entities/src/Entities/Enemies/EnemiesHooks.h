#pragma once
// EnemiesHooks: what the enemies ask of the game libraries above the entity library. The
// characters library installs its part at start (tests through testkit's LevelHarness or their own
// fakes); the run statistics of a defeat go to the level's RunRecords. A hook left empty leaves its
// step out.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/KivString.h"
#include "core/Signal.h"

class BossAnimator;
class BossEnemyEntity;
class GameEntity;
class Parameters;

struct EnemiesHooks {
  // The main character's current ability, as an enemy's contact tells them apart.
  enum class RunnerAbility : std::int32_t { kNone, kRun, kStumble, kDie, kOther };

  // Characters: tells the main character whether enemies are to be expected in the chunk the
  // runner is in (its enemiesInChunk flag); nothing without a main character.
  std::function<void(bool expected)> setEnemiesInChunk;
  // Characters: the main character (the source of a contact's defeat and the runner a bounce
  // offset is measured from); null without one.
  std::function<GameEntity*()> mainCharacter;
  // Characters: the main character's current ability (kNone without one).
  std::function<RunnerAbility()> runnerAbility;
  // Characters: the run ability's countdown is set to the character's configured value for it;
  // answers whether the run is in its dash mode.
  std::function<bool()> armRunCountdown;
  // Characters: whether the ability controller holds a damage immunity (the one that makes it
  // ignore damage).
  std::function<bool()> runnerImmune;
  // Characters: the contact request of an enemy, kind 2 (an invincible enemy) or 3 (any other
  // contact), posted to the main character's ability controller, not forced, with its payload.
  std::function<void(std::unique_ptr<Parameters> payload, std::uint8_t kind)> requestContact;

  // The boss fight.
  // Characters: connects the runner's death and revival (the main-character manager's signals) to
  // the callbacks, into the list; nothing without a main-character manager.
  std::function<void(std::function<void()> died, std::function<void()> revived, kiv::ScopedConnectionList& into)>
      connectRunnerLife;
  // Characters: the animation states of a boss over its model (the state set's name and first
  // state); null leaves the boss with its timed stand-in (BossAnimator.h).
  std::function<std::unique_ptr<BossAnimator>(BossEnemyEntity& boss, const kiv::String& stateSet,
                                              const kiv::String& initialState)>
      makeBossAnimator;

  // The process-wide hooks.
  static EnemiesHooks& Instance();
};
