#pragma once
// The entity that describes one pre-rendered icon library: the camera that frames the icons, the
// entity it looks at, an optional light, the page size and the decorations drawn as icons.
#include <cstdint>
#include <vector>

#include "Entities/CameraEntity.h"
#include "Entities/Deco.h"
#include "Entities/Base/GameEntity.h"
#include "Entities/LightEntity.h"

class PreRenderConfig : public GameEntity {
  DECLARE_TYPE_IDENTITY(PreRenderConfig, "PreRenderConfig", GameEntity)
 public:
  explicit PreRenderConfig(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // "PageSize": each axis is stored as floor(value x profileFactor + 0.5) (0 for values that
  // round below zero).
  void SetPageSize(float width, float height, float profileFactor);

  CameraEntity* camera = nullptr;  // "Camera"
  Entity* target = nullptr;        // "Target"
  LightEntity* light = nullptr;    // "Light"
  std::uint32_t pageSize[2] = {0, 0};
  std::vector<Deco*> components;  // "Components"
};
