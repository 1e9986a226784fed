#pragma once
// CameraRailEntity (record type "CameraRail"): a camera entity that owns a RailCamera sliding along
// the spline through its record's "RailPoints" while it looks at its "FocusTarget". It listens to
// the camera stack: after its camera was pushed, the next change of the entity's transform moves
// the rail to the entity and has the camera choose its segment afresh.
#include <memory>

#include "Cameras/CameraMgrObserver.h"
#include "Cameras/RailCamera.h"
#include "Entities/CameraEntity.h"

class CameraTarget;

class CameraRailEntity : public CameraEntity, public CameraMgrObserver {
  DECLARE_TYPE_IDENTITY(CameraRailEntity, "CameraRailEntity", CameraEntity, CameraMgrObserver)
 public:
  explicit CameraRailEntity(const EntityTemplate& entityTemplate);
  // Leaves the camera stack's observers, then deletes the camera.
  ~CameraRailEntity() override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }

  // GameEntity::SyncTransformFromNode, then "Fov" (degrees).
  void SyncTransformFromNode() override { ReadFov(); }
  void ReadFov();
  // Resolves the focus target (logged when missing), builds the rail and the camera, then
  // GameEntity::OnCreated.
  void OnCreated() override;
  void TransformChangedHook(std::uint32_t) override { SyncCamera(); }
  virtual void SyncCamera();
  void OnCameraPushed(BaseCamera* camera) override;

  RailCamera* GetRailCamera() const { return camera_.get(); }
  bool IsPushed() const { return pushed_; }

 private:
  float fov_ = 0.0f;
  CameraTarget* focusTarget_ = nullptr;
  float focusOffset_[3] = {0, 0, 0};
  std::unique_ptr<RailCamera> camera_;
  bool pushed_ = false;
};
