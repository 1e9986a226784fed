#pragma once
// CameraPathEntity (record type "CameraPath"): a camera entity that owns a path built from its
// record's "PathPoints" and a PathCamera that stays abreast of its target along it. It listens to
// the camera stack: after its camera was pushed, the next change of the entity's transform moves
// the camera's base to the entity. The target comes only from the level script ("SetCameraTarget").
#include <memory>

#include "Cameras/CameraMgrObserver.h"
#include "Entities/CameraEntity.h"
#include "Entities/PathCamera.h"

class CameraTarget;
class Path;

class CameraPathEntity : public CameraEntity, public CameraMgrObserver {
  DECLARE_TYPE_IDENTITY(CameraPathEntity, "CameraPathEntity", CameraEntity, CameraMgrObserver)
 public:
  explicit CameraPathEntity(const EntityTemplate& entityTemplate);
  // Leaves the camera stack's observers, then deletes the camera and the path.
  ~CameraPathEntity() override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }

  // GameEntity::SyncTransformFromNode, then "Fov" (degrees) and "FocusOffset".
  void SyncTransformFromNode() override { ReadFocus(); }
  void ReadFocus();
  // Builds the path and the camera from the record, then GameEntity::OnCreated.
  void OnCreated() override;
  void TransformChangedHook(std::uint32_t) override { SyncCamera(); }
  virtual void SyncCamera();
  void OnCameraPushed(BaseCamera* camera) override;

  PathCamera* GetPathCamera() const { return camera_.get(); }
  Path* GetPath() const { return path_.get(); }
  bool IsPushed() const { return pushed_; }

 private:
  float fov_ = 0.0f;
  float pathWidth_ = 0.0f;
  float distOnPath_ = 0.0f;
  std::uint32_t numSamples_ = 0;
  CameraTarget* focusTarget_ = nullptr;
  float focusOffset_[3] = {0, 0, 0};
  std::unique_ptr<Path> path_;
  std::unique_ptr<PathCamera> camera_;
  bool pushed_ = false;
};
