#pragma once
// CameraFixedEntity: a camera entity (record type "CameraFixed") that owns a fixed collision camera
// carried at "Distance", "Height" and "Angle" (degrees, yaw about the up axis) from its focus
// target. With "RelativeToTarget" the camera turns with the target over "RotationDelay"
// milliseconds; without it the camera turns at once. "TestCollisions" pulls the camera in front of
// obstacles.
#include <memory>

#include "Cameras/FixedCamera.h"
#include "Entities/CameraEntity.h"

class CameraFixedEntity : public CameraEntity {
  DECLARE_TYPE_IDENTITY(CameraFixedEntity, "CameraFixedEntity", CameraEntity)
 public:
  static const kiv::String kRecordType;  // "CameraFixed"

  explicit CameraFixedEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), CameraEntity(entityTemplate) {}

  // Reads the record and builds the camera, then GameEntity::OnCreated.
  void OnCreated() override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }
  FixedCollisionCamera* GetFixedCamera() const { return camera_.get(); }

  CameraTarget* focusTarget = nullptr;

 private:
  std::unique_ptr<FixedCollisionCamera> camera_;
};
