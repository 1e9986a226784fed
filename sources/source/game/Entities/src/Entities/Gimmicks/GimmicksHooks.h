#pragma once
// GimmicksHooks: what the gimmicks ask of the game libraries above the entity library. The ability
// records the gimmicks hand over (AbilitySpline::Parameters for the path rides,
// AbilitySpring::Parameters for the launches) belong to the characters' abilities, above this
// library: a gimmick passes the values of the record, and the characters library, which installs
// these hooks at start, builds the record and posts the request (not forced) to the main
// character's ability controller. The buddies install their part too (tests their own fakes). A hook
// left empty leaves its step out.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/KivString.h"

class Entity;
class GameEntity;
class Parameters;
class PathEntity;

struct GimmicksHooks {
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

  // Characters: a request without a record (the jump panel's 4).
  std::function<void(std::int32_t id)> requestAbility;
  // Characters: a path ride (8 the dash ring, 10 the rainbow ring, 9 the terrain, 20 the rail) with
  // an AbilitySpline::Parameters of these values.
  std::function<void(std::int32_t id, const PathRide& ride)> requestPathRide;
  // Characters: a launch (11 the jump spring, 5 the jump panel's good touch) with an
  // AbilitySpring::Parameters of these values.
  std::function<void(std::int32_t id, const Launch& launch)> requestLaunch;
  // Characters: the jump panel's missed jump (6) with its record (no producer, the offset to the
  // landing, flag 1), as the bounce's parameters.
  std::function<void(std::int32_t id, std::unique_ptr<Parameters> record)> requestBounce;
  // Characters: a cannon's launch (7) with an AbilityCannon::Parameters of these values.
  std::function<void(std::int32_t id, const Cannon& launch)> requestCannon;
  // Characters: the main character's forward speed and whether its current ability is the run; false
  // without a main character that collides (a CollidableCharacter).
  std::function<bool(float& forwardSpeed, bool& running)> runnerSpeed;
  // Characters: the main character's position, and the height its jumps aim above a target
  // ((0, 0, 0.6) or (0, 0, 0)); false without a main character.
  std::function<bool(float position[3])> runnerPosition;
  std::function<bool(float offset[3])> jumpTargetOffset;
  // Buddies: the first active buddy ability of the type (5 "ProduceMagnetEffectFromJumpPanel", 7
  // "ProduceMagnetEffectFromJumpPanelAndCannon"), whether its effect is active and its effect's
  // description; false when no active buddy has one.
  std::function<bool(std::int32_t type, GameEntity*& ability, bool& effectActive, Entity*& effect)> activeBuddyAbility;

  // The process-wide hooks.
  static GimmicksHooks& Instance();
};
