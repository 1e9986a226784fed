#pragma once
// The entity that describes one pre-rendered icon library (record type "PreRenderConfig"): the
// camera that frames the icons ("Camera"), the entity it looks at ("Target"), an optional light
// ("Light"), the page size ("PageSize", scaled by the device's pre-render factor) and the
// decorations drawn as icons ("Components"). Paths that are empty, unresolved or name another class
// give null.
#include <cstdint>
#include <vector>

#include "Entities/CameraStaticEntity.h"
#include "Entities/Deco.h"
#include "Entities/Base/GameEntity.h"
#include "Entities/LightEntity.h"

class PreRenderConfig : public GameEntity {
  DECLARE_TYPE_IDENTITY(PreRenderConfig, "PreRenderConfig", GameEntity)
 public:
  static const kiv::String kRecordType;  // "PreRenderConfig"

  explicit PreRenderConfig(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's step, then the record.
  void SyncTransformFromNode() override;

  // "PageSize": each axis is stored as floor(value x profileFactor + 0.5) (0 for values that
  // round below zero).
  void SetPageSize(float width, float height, float profileFactor);

  CameraStaticEntity* camera = nullptr;  // "Camera"
  Entity* target = nullptr;              // "Target"
  LightEntity* light = nullptr;          // "Light"
  std::uint32_t pageSize[2] = {0, 0};
  std::vector<Deco*> components;  // "Components"
};
