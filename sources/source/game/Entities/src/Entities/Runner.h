#pragma once
// Runner: what the level's entities ask of the main character: where it is and how it moves, what
// it is doing, the chunk flags it reads, and the requests they post to its ability controller (the
// enemies' contacts, the gimmicks' rides and launches, the breakables' touches). The ability records
// belong to the characters library above this one: a caller passes the values of the record (the
// value structs below), and the characters library, which serves this role, builds the record and
// posts it (not forced). The level holds it from its construction (GameLevel::Runner()); an entity
// without a level asks nothing. A game composed without the runner hands out a NullRunner, which says
// so once in the log and answers as if there were no main character.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/KivString.h"
#include "core/Signal.h"

class BossAnimator;
class BossEnemyEntity;
class BreakableParameters;
class Entity;
class GameEntity;
class Parameters;
class PathEntity;

class Runner {
 public:
  // What the main character's current ability is, as an enemy's contact and a collectible tell
  // them apart.
  enum class State : std::int32_t { kNone, kRun, kStumble, kDie, kOther };

  // The values of a path ride: the ride's private path copy (shared with the record), the speed
  // multiplier (0: the ability's own speed), the two entry bytes, the entry speed when one is given
  // (the record's entry-speed flag), the magnet path start and magnet, and the index of the
  // trigger that fired (0 the first, 1 the second).
  struct PathRide {
    std::shared_ptr<PathEntity> path;
    float speedMultiplier = 0.0f;
    std::array<std::uint8_t, 2> entryBytes = {0, 0};
    std::optional<float> entrySpeed;
    float magnetPathStart = 0.0f;
    Entity* magnet = nullptr;
    std::uint8_t triggerIndex = 0;
  };
  // The values of a launch: where it lands and how it is turned, its flight, the magnet of a
  // buddy ability that goes with it (the ability and its effect's description) and its kind (0 a
  // spring, 1 a spring over a pit, 2 a jump panel).
  struct Launch {
    float target[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float flyLength = 0.0f;
    std::uint32_t flyDuration = 0;
    float fallHeight = 0.0f;
    float fallHorizontalSpeedMultiplier = 0.0f;
    Entity* magnetBuddyEffect = nullptr;
    GameEntity* magnetBuddyAbility = nullptr;
    std::uint32_t jumpKind = 0;
  };
  // The values of a cannon's launch, read from its definition's record when it is entered: the
  // cannon, the times (milliseconds), the jump, the aim's period and its two angles (radians), the
  // magnet of a buddy ability that goes with it, and the sound of the shot.
  struct Cannon {
    GameEntity* cannon = nullptr;
    std::uint32_t outOfControlTime = 0;
    float jumpLength = 0.0f;
    std::uint32_t jumpInDuration = 0;
    float jumpInHeight = 0.0f;
    std::uint32_t rotationPeriod = 0;
    float rotationStart = 0.0f;
    float rotationEnd = 0.0f;
    Entity* magnetBuddyEffect = nullptr;
    GameEntity* magnetBuddyAbility = nullptr;
    kiv::String shootSound;
  };

  virtual ~Runner() = default;

  // The main character (the source of a contact's defeat and the runner a bounce offset is measured
  // from); null without one.
  virtual GameEntity* MainCharacter() const = 0;
  // Its x, its position, the length of its velocity, its velocity (x is the run's forward
  // direction); false without a main character.
  virtual bool X(float& x) const = 0;
  virtual bool Position(float position[3]) const = 0;
  virtual bool Speed(float& speed) const = 0;
  virtual bool Velocity(float velocity[3]) const = 0;
  // Its forward speed and whether its current ability is the run; false without a main character
  // that collides.
  virtual bool ForwardSpeed(float& forwardSpeed, bool& running) const = 0;
  // The height its jumps aim above a target ((0, 0, 0.6) or (0, 0, 0)); false without it.
  virtual bool JumpTargetOffset(float offset[3]) const = 0;
  // Its current ability (kNone without one).
  virtual State CurrentState() const = 0;

  // The chunk streaming: the main character placed at the start of the level; the current chunk's
  // showcase flag, whether it holds breakables and whether enemies are to be expected in it.
  virtual void PlaceAtStart() = 0;
  virtual void SetChunkWow(bool wow) = 0;
  virtual void SetChunkHasBreakables(bool breakables) = 0;
  virtual void SetEnemiesInChunk(bool expected) = 0;

  // The enemies: the run ability's countdown is set to the character's configured value for it
  // (answers whether the run is in its dash mode); whether the ability controller holds a damage
  // immunity; an enemy's contact request, kind 2 (an invincible enemy) or 3 (any other contact),
  // with its payload.
  virtual bool ArmRunCountdown() = 0;
  virtual bool IsImmune() const = 0;
  virtual void RequestContact(std::unique_ptr<Parameters> payload, std::uint8_t kind) = 0;
  // The boss fight: the runner's death and revival connected to the callbacks, into the list
  // (nothing without a main-character manager); the animation states of a boss over its model (the
  // state set's name and first state; null leaves the boss with its timed stand-in, BossAnimator.h).
  virtual void ConnectLife(std::function<void()> died, std::function<void()> revived,
                           kiv::ScopedConnectionList& into) = 0;
  virtual std::unique_ptr<BossAnimator> MakeBossAnimator(BossEnemyEntity& boss, const kiv::String& stateSet,
                                                         const kiv::String& initialState) = 0;

  // The gimmicks: a request without a record (the jump panel's 4); a path ride (8 the dash ring, 10
  // the rainbow ring, 9 the terrain, 20 the rail); a launch (11 the jump spring, 5 the jump panel's
  // good touch); the jump panel's missed jump (6) with its record (no producer, the offset to the
  // landing, flag 1) as the bounce's parameters; a cannon's launch (7).
  virtual void RequestAbility(std::int32_t id) = 0;
  virtual void RequestPathRide(std::int32_t id, const PathRide& ride) = 0;
  virtual void RequestLaunch(std::int32_t id, const Launch& launch) = 0;
  virtual void RequestBounce(std::int32_t id, std::unique_ptr<Parameters> record) = 0;
  virtual void RequestCannon(std::int32_t id, const Cannon& launch) = 0;

  // The breakables, of the character whose ray touched one (any character, not only the main one):
  // whether its current ability is the dying one; the request of kind 1 (a breakable touched); the
  // breaker's two speed values (false when it has none).
  virtual bool IsDying(GameEntity& character) const = 0;
  virtual void RequestBreak(GameEntity& character, std::unique_ptr<BreakableParameters> payload) = 0;
  virtual bool BreakerSpeeds(GameEntity& breaker, float& forward, float& sideways) const = 0;
};

// The current level's runner; null between levels (menus, and tests without a level), when nothing
// is asked of a main character.
Runner* LevelRunner();

// The runner left out: there is no main character, and nothing is asked of one. The first call says
// so in the log ("no runner service: runner off"), once per object.
class NullRunner : public Runner {
 public:
  GameEntity* MainCharacter() const override {
    Absent();
    return nullptr;
  }
  bool X(float&) const override { return Absent(); }
  bool Position(float[3]) const override { return Absent(); }
  bool Speed(float&) const override { return Absent(); }
  bool Velocity(float[3]) const override { return Absent(); }
  bool ForwardSpeed(float&, bool&) const override { return Absent(); }
  bool JumpTargetOffset(float[3]) const override { return Absent(); }
  State CurrentState() const override {
    Absent();
    return State::kNone;
  }
  void PlaceAtStart() override { Absent(); }
  void SetChunkWow(bool) override { Absent(); }
  void SetChunkHasBreakables(bool) override { Absent(); }
  void SetEnemiesInChunk(bool) override { Absent(); }
  bool ArmRunCountdown() override { return Absent(); }
  bool IsImmune() const override { return Absent(); }
  void RequestContact(std::unique_ptr<Parameters>, std::uint8_t) override;
  void ConnectLife(std::function<void()>, std::function<void()>, kiv::ScopedConnectionList&) override { Absent(); }
  std::unique_ptr<BossAnimator> MakeBossAnimator(BossEnemyEntity&, const kiv::String&, const kiv::String&) override;
  void RequestAbility(std::int32_t) override { Absent(); }
  void RequestPathRide(std::int32_t, const PathRide&) override { Absent(); }
  void RequestLaunch(std::int32_t, const Launch&) override { Absent(); }
  void RequestBounce(std::int32_t, std::unique_ptr<Parameters>) override;
  void RequestCannon(std::int32_t, const Cannon&) override { Absent(); }
  bool IsDying(GameEntity&) const override { return Absent(); }
  void RequestBreak(GameEntity&, std::unique_ptr<BreakableParameters>) override;
  bool BreakerSpeeds(GameEntity&, float&, float&) const override { return Absent(); }

 private:
  // Logs the absence the first time; always false.
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
