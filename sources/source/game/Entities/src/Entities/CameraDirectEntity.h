#pragma once
// CameraDirectEntity: a camera entity (record type "CameraDirect") that owns a direct camera, a
// fixed viewpoint at the entity's transform. "Fov" is the field of view for a 16:9 screen; with
// "OverrideFov", "Fov34" is the one for 4:3 and screens in between take the linear mix. A record
// without "Fov" builds no camera. It is updatable after every updatable of order 0 and above (order
// -500): a move made before the camera exists is copied at the first update after it is built,
// later moves at once.
#include <cstdint>
#include <memory>

#include "Cameras/DirectCamera.h"
#include "Entities/CameraEntity.h"
#include "mirel/BaseUpdatable.h"

class CameraDirectEntity : public CameraEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(CameraDirectEntity, "CameraDirectEntity", CameraEntity, BaseUpdatable)
 public:
  static const kiv::String kRecordType;  // "CameraDirect"
  static constexpr std::int32_t kUpdateOrder = -500;

  explicit CameraDirectEntity(const EntityTemplate& entityTemplate);
  // Deletes the camera it owns.
  ~CameraDirectEntity() override;

  // GameEntity's step, then the record; builds the camera when the record has "Fov".
  void SyncTransformFromNode() override;
  // With a camera the transform is copied at once, else it waits for the first update.
  void TransformChangedHook(std::uint32_t flags) override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }
  // Takes ownership of the camera (deleting the one held before).
  void SetDirectCamera(std::unique_ptr<DirectCamera> camera) { camera_ = std::move(camera); }

  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  // Copies a pending transform into the camera.
  void Update() override;

  // Radians once the record is read.
  float fieldOfView = 0.0f;
  std::uint8_t transformPending = 1;

 private:
  void CopyTransform();

  std::unique_ptr<DirectCamera> camera_;
};
