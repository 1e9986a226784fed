#pragma once
// A light placed in the level: its light record is the render object the render list holds.
#include "Entities/Base/GameEntity.h"
#include "mirel/BaseUpdatable.h"
#include "video/LightData.h"

class LightEntity : public GameEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(LightEntity, "LightEntity", GameEntity, BaseUpdatable)
 public:
  explicit LightEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }

  kiv::video::LightData* GetRenderObject() { return &light; }

  kiv::video::LightData light;
};
