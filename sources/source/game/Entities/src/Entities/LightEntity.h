#pragma once
// A light placed in the level: its light record is the render object the render list holds.
#include "mirel/Entity.h"
#include "video/LightData.h"

class LightEntity : public Entity {
  DECLARE_TYPE_IDENTITY(LightEntity, "LightEntity", Entity)
 public:
  using Entity::Entity;

  kiv::video::LightData* GetRenderObject() { return &light; }

  kiv::video::LightData light;
};
