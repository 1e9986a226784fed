#pragma once
// CameraGameplayEntity: the level's gameplay camera entity (record type "CameraGameplay"), which
// owns the side-box camera that follows the runner. For now it makes the camera when it is created
// and gives it its field of view; the record's camera parameters come with the camera's smoothing.
#include <memory>

#include "Entities/CameraEntity.h"
#include "Entities/SideBoxCamera.h"

class CameraGameplayEntity : public CameraEntity {
  DECLARE_TYPE_IDENTITY(CameraGameplayEntity, "CameraGameplayEntity", CameraEntity)
 public:
  explicit CameraGameplayEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), CameraEntity(entityTemplate) {}

  // Makes the side-box camera (once), then GameEntity::OnCreated.
  void OnCreated() override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }
  SideBoxCamera* GetSideBoxCamera() const { return camera_.get(); }

 private:
  std::unique_ptr<SideBoxCamera> camera_;
};
