#pragma once
// EnemyDef: the definition of the ordinary enemy (record type "EnemyDef"): the shared enemy
// definition, plus an optional route (a path entity the enemy's model moves along, scaled by the
// movement ratio against the runner's approach) and the materials of the enemy-conversion look.
#include <utility>
#include <vector>

#include "Entities/Enemies/BaseEnemyDef.h"
#include "core/KivString.h"

class MaterialEntity;
class PathEntity;

class EnemyDef : public BaseEnemyDef {
  DECLARE_TYPE_IDENTITY(EnemyDef, "EnemyDef", BaseEnemyDef)
 public:
  static const kiv::String kRecordType;  // "EnemyDef"
  using MaterialEntry = std::pair<kiv::String, MaterialEntity*>;

  explicit EnemyDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), BaseEnemyDef(entityTemplate) {}

  // "HasMovement" (only when true: "MovementRatio" and "MovementPathRef"), "MaterialsConvert",
  // then the shared parameters and GameEntity's creation.
  void OnCreated() override;

  float movementRatio = 1.0f;
  PathEntity* movementPath = nullptr;  // not owned
  std::vector<MaterialEntry> convertedMaterials;
};
