#pragma once
// DummyCameraEntity: a camera entity without a camera, the owner of the view's physics object that
// the level's camera priority manager places at the current view, so that triggers reacting to
// camera entities react to the view. It reads no record.
#include "Entities/CameraEntity.h"

class DummyCameraEntity : public CameraEntity {
  DECLARE_TYPE_IDENTITY(DummyCameraEntity, "DummyCameraEntity", CameraEntity)
 public:
  explicit DummyCameraEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), CameraEntity(entityTemplate) {}

  BaseCamera* GetCamera() override { return nullptr; }
  const BaseCamera* GetCamera() const override { return nullptr; }
};
