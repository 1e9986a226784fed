#pragma once
// BossEnemyDef (record type "BossEnemyDef"): the definition of a boss: its flight and ramming
// heights, distances and speeds, its rest time, its animation state set, the launch of the ring
// containers a hit drops, and its dying flight; then the shared enemy definition. Every value
// starts at zero (texts empty, references none); a parameter the record lacks keeps it.
#include "Entities/Enemies/BaseEnemyDef.h"
#include "core/KivString.h"

class GameEntity;

class BossEnemyDef : public BaseEnemyDef {
  DECLARE_TYPE_IDENTITY(BossEnemyDef, "BossEnemyDef", BaseEnemyDef)
 public:
  static const kiv::String kRecordType;  // "BossEnemyDef"

  explicit BossEnemyDef(const EntityTemplate& entityTemplate);

  // The boss's parameters in record order, the two container references resolved (an empty or
  // unresolved one is logged and stays empty), then the shared enemy definition.
  void OnCreated() override;

  float flightHeight = 0.0f;
  float rammingHeight = 0.0f;
  float initialDistanceFromMC = 0.0f;
  float defaultDistanceFromMC = 0.0f;
  float initialMoveSpeed = 0.0f;
  float defaultMoveSpeed = 0.0f;
  float rammingMoveDownSpeed = 0.0f;
  float rammingSpeedFactor = 0.0f;
  float rammingDistance = 0.0f;
  float rammingReturnHeight = 0.0f;
  float restTime = 0.0f;  // seconds
  float gettingDamageReturnSpeed = 0.0f;
  kiv::String animationStateSet;
  kiv::String initialAnimationState;
  float collectiblesInitialVelocity[3] = {0, 0, 0};
  float collectiblesVelocityDeviation = 0.0f;
  float collectiblesVelocityAngleDeviation = 0.0f;  // degrees
  float dyingSpeed = 0.0f;
  float dyingFinishPosition[3] = {0, 0, 0};      // relative to the anchor
  GameEntity* collectibleContainer = nullptr;    // not owned
  GameEntity* collectibleContainer10 = nullptr;  // not owned
};
