#pragma once
// AbilityReviveFlight: the flight that puts a revived character back on the track. It rises from
// where the character died (never from below the level's death plane) to a flight altitude, flies
// level with a magnet (and, outside a Wow chunk, invincibility until its next launch), then comes
// down to the track ahead and runs on. With its bonus-level flag the rise carries the character out
// of the level into the flying bonus level instead.
#include <cstdint>
#include <memory>

#include "Characters/Ability.h"
#include "Characters/AbilityCommon.h"

class MoveHelper;

class AbilityReviveFlight : public Ability {
  DECLARE_TYPE_IDENTITY(AbilityReviveFlight, "AbilityReviveFlight", Ability)
 public:
  enum Phase : std::int32_t { kRising = 0, kLevelFlight = 1, kDescent = 2 };
  // The flight's lateral line.
  static constexpr float kFlightY = -2.0f;
  // A rise that would take less than a millisecond takes this long.
  static constexpr std::uint32_t kShortestRiseMs = 10;
  // The level's gravity when its settings give none.
  static constexpr float kDefaultGravity = 10.0f;
  // Booster types and the source of a forced booster.
  static constexpr std::int32_t kMagnet = 0;
  static constexpr std::int32_t kSpring = 1;
  static constexpr std::int32_t kInvincible = 2;
  static constexpr std::int32_t kForcedSource = 4;

  // Start from where the character is and skip the rise; fly into the bonus level.
  class Parameters : public AbilityParameters {
    DECLARE_TYPE_IDENTITY(Parameters, "Parameters", AbilityParameters)
   public:
    std::uint8_t atCurrentPosition = 0;
    std::uint8_t toBonusLevel = 0;
  };

  AbilityReviveFlight(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  // Copies both flags of a request.
  void SetParameters(const Parameters& given) { parameters = given; }

  void Start() override;
  void Update() override;
  void Stop(AbilityRequest request) override;

  // Phase 1: the level flight from B to C with the boosters of a revive.
  void BeginLevelFlight();

  Parameters parameters;
  float speed = 0.0f;
  float riseSpeed = 0.0f;
  float heightFromGround = 0.0f;
  std::int32_t phase = kRising;
  float pointA[3] = {0, 0, 0};
  float pointB[3] = {0, 0, 0};
  float pointC[3] = {0, 0, 0};
  float pointD[3] = {0, 0, 0};
  float flightHeight = 0.0f;
  std::shared_ptr<MoveHelper> move;
  std::int32_t fadeCountdownMs = 0;
  std::int32_t freezeToken = 0;
  NewAbilityDef::EffectSlot effect;
  // The bonus level was asked for once the rise ended under an opaque fade.
  bool bonusLevelStarted = false;
};
