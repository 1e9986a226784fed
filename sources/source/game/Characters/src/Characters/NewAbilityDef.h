#pragma once
// NewAbilityDef: the definition of one of the character's abilities (record type "AbilityDef"), from
// which the ability controller builds an ability object. Its "abilityType" names the ability; the
// parameters of the running, jumping, falling, power-dash and idle abilities, the effect slots and
// the trails are read here (the other types' blocks come with their abilities). Numbers default to 0
// and references to none.
#include <cstdint>
#include <memory>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "GameLevel/ScriptRunner.h"
#include "mirel/Path.h"

class MaterialEntity;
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
  // "Spring" ("springSpeedMultiplier" is kept for the record; the spring does not use it) and
  // "Cannon" ("length": the muzzle effect's distance along the barrel).
  float springSpeedMultiplier = 0.0f;
  float length = 0.0f;
  // "Fly".
  float flyGasPeriod = 0.0f;
  float flyLimitHeightFromChunkGround = 0.0f;
  float flySpeedDownMax = 0.0f;
  float flyGravityFactor = 0.0f;
  float flySpeedUpInitWhenTouch = 0.0f;
  float flyGasDecreaseEveryTouch = 0.0f;
  float flyAccelerationUp = 0.0f;
  float flySpeedUpMax = 0.0f;
  float flySpeedFactor = 0.0f;
  // "MiniGameFly".
  float miniGameFlyUpMaxSpeed = 0.0f;
  float miniGameFlyUpAcceleration = 0.0f;
  float miniGameFlyDownMaxSpeed = 0.0f;
  float miniGameFlyDownAcceleration = 0.0f;
  // "Win": the tap's time before the result screen, the fade's time, the win scene's prefab (its
  // path) and the material set given to the visual; the script holder whose "OnStart" the win
  // calls, bound to the level's script machine.
  float winTimeToPauseSeconds = 0.0f;
  float winFadeScreenDisappearPeriod = 0.0f;
  mirel::Path winScenePath;
  std::vector<MaterialEntity*> materials;
  std::unique_ptr<ScriptRunner> scripts;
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
  void ReadWin();
  void ReadSlot(const char* slot, const char* offset, const char* useDummy, EffectSlot& out);
  TraiDef* ReadTrail(const char* name);
};
