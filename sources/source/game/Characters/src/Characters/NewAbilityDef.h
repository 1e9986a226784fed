#pragma once
// NewAbilityDef: the definition of one of the character's abilities (record type "AbilityDef"), from
// which the ability controller builds an ability object. Its "abilityType" names the ability; the
// parameters of the running, jumping, falling, power-dash and idle abilities, the effect slots and
// the trails are read here (the other types' blocks come with their abilities). Numbers default to 0
// and references to none.
#include <cstdint>

#include "Entities/Base/GameEntity.h"

class ParticleSystemEntity;
class TraiDef;

class NewAbilityDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(NewAbilityDef, "NewAbilityDef", GameEntity)
 public:
  static const kiv::String kRecordType;  // "AbilityDef"

  // An effect slot group: the slot's effect (kept only when the slot has one), its offset and
  // whether it sits at the character definition's "FXDummy" node.
  struct EffectSlot {
    ParticleSystemEntity* effect = nullptr;
    float offset[3] = {0, 0, 0};
    bool useFxDummy = false;
  };

  explicit NewAbilityDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // The base load, then the parameters of the record's type and the derived values.
  void SyncTransformFromNode() override;
  // The type compared without regard to ASCII case.
  bool IsType(const char* type) const;

  kiv::String abilityType;
  float speed = 0.0f;
  // "Run" and "JumpPanelRun".
  float slopeSpeed = 0.0f;
  float minDownSlopeAngle = 0.0f;
  float accelerationFactor = 0.0f;
  float decelerationFactor = 0.0f;
  float fastRunSpeed = 0.0f;
  float dashSpeed = 0.0f;
  std::uint32_t dashDelay = 0;  // "Run" only
  // "Jump" (height and model offset) and "MultiJump" (height and jumps).
  float height = 0.0f;
  float modelOffset[3] = {0, 0, 0};
  std::uint32_t jumpsCount = 0;
  // "DashPower".
  float dashPowerSpeedFactor = 0.0f;
  float dashPowerDisableGravityTime = 0.0f;
  float dashPowerTime = 0.0f;
  float dashPowerGravityFactor = 0.0f;
  float dashPowerUpFactor = 0.0f;
  float dashPowerGroundDistance = 0.0f;
  float dashPowerStumbleStartGroundDistance = 0.0f;
  // "Bounce" and "StumbleJumpPanel" (the bounce's arc).
  float heightMul = 0.0f;
  float heightJump = 0.0f;
  float maxHeightJump = 0.0f;
  // "Stumble" (time, speed factor, untouch time) and "StumbleJumpPanel" (untouch time).
  float stumbleTime = 0.0f;
  float stumbleSpeedFactor = 0.0f;
  float stumbleUntouchTime = 0.0f;
  // "StumbleJump".
  float stumbleJumpHeight = 0.0f;
  float stumbleJumpHorizontalSpeedReturnTime = 0.0f;
  // Blend in milliseconds when a launch switches the level's sequence camera off; not read for the
  // stumble jump panel, which keeps this default.
  std::uint32_t cameraDisableTime = 0;
  // "Die".
  float dieThrowUpHeight = 0.0f;
  float dieDuration = 0.0f;        // milliseconds
  float dieDurationSpeed0 = 0.0f;  // milliseconds
  float dieSpeedMultiplier = 0.0f;
  float diePositionFrontal = 0.0f;
  // "ReviveFlight".
  float reviveFlightHeightFromTheGround = 0.0f;
  float reviveFlightResurrectionSpeed = 0.0f;
  float reviveFlightMagnetTime = 0.0f;
  float reviveFlightInvincibilityTime = 0.0f;
  EffectSlot psSlot, secondPsSlot, fastRunPsSlot, dashPsSlot;
  float trailReleaseDelay = 0.0f;
  TraiDef* trail = nullptr;
  TraiDef* trailFast = nullptr;  // "Run" only
  TraiDef* trailDash = nullptr;  // "Run" only
  // Derived: sin("minDownSlopeAngle") and cos("verticalModeAngleLimit"), both given in degrees.
  float minDownSlopeSine = 0.0f;
  float verticalModeAngleLimit = 0.0f;
  float verticalModeAngleCosine = 1.0f;

 private:
  void ReadSlot(const char* slot, const char* offset, const char* useDummy, EffectSlot& out);
  TraiDef* ReadTrail(const char* name);
};
