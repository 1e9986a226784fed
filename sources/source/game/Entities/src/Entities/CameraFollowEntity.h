#pragma once
// CameraFollowEntity: a camera entity (record type "CameraFollow") that owns a chase camera held
// "Distance" behind and "Height" above its focus target, pulled in front of obstacles when
// "TestCollisions" is on. "Distance", "Height", "Fov", "FocusOffset" and "TestCollisions" are all
// required: a record that lacks one builds no camera and is not activated by its record.
#include <memory>

#include "Entities/CameraEntity.h"
#include "Entities/FollowCameraEx.h"

class CameraFollowEntity : public CameraEntity {
  DECLARE_TYPE_IDENTITY(CameraFollowEntity, "CameraFollowEntity", CameraEntity)
 public:
  static const kiv::String kRecordType;  // "CameraFollow"

  explicit CameraFollowEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), CameraEntity(entityTemplate) {}

  // Reads the record; with every required key builds the camera and runs GameEntity::OnCreated.
  void OnCreated() override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }
  FollowCameraEx* GetFollowCamera() const { return camera_.get(); }

  float distance = 10.0f;
  float height = 3.0f;
  float fieldOfView = 0.7853982f;
  CameraTarget* focusTarget = nullptr;
  float focusOffset[3] = {0, 0, 0};
  bool testCollisions = false;

 private:
  std::unique_ptr<FollowCameraEx> camera_;
};
