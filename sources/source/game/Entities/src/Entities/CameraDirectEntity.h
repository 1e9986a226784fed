#pragma once
// CameraDirectEntity: a camera entity (record type "CameraDirect") that owns a direct camera, a
// fixed viewpoint. It is updatable after every updatable of order 0 and above (order -500). For now
// its construction and ownership: no camera until one is given, the transform still to be applied;
// the record reading and the per-frame placement come with the camera entities.
#include <cstdint>
#include <memory>

#include "Cameras/DirectCamera.h"
#include "Entities/CameraEntity.h"
#include "mirel/BaseUpdatable.h"

class CameraDirectEntity : public CameraEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(CameraDirectEntity, "CameraDirectEntity", CameraEntity, BaseUpdatable)
 public:
  static constexpr std::int32_t kUpdateOrder = -500;

  explicit CameraDirectEntity(const EntityTemplate& entityTemplate);
  // Deletes the camera it owns.
  ~CameraDirectEntity() override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }
  // Takes ownership of the camera (deleting the one held before).
  void SetDirectCamera(std::unique_ptr<DirectCamera> camera) { camera_ = std::move(camera); }

  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }

  std::uint8_t transformPending = 1;

 private:
  std::unique_ptr<DirectCamera> camera_;
};
