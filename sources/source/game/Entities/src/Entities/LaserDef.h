#pragma once
// LaserDef: the shared look of a laser beam (record type "LaserDef"): its material ("Materials",
// one material for every mesh) and its width ("Width", 0 when absent).
#include <utility>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "Entities/MaterialEntity.h"

class LaserDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(LaserDef, "LaserDef", GameEntity)
 public:
  static const kiv::String kRecordType;  // "LaserDef"

  explicit LaserDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  void SyncTransformFromNode() override;

  std::vector<std::pair<kiv::String, MaterialEntity*>> materials;
  float width = 0.0f;
};
