#pragma once
// CameraPathAdvanceEntity (record type "CameraPathAdvance"): a camera entity whose
// PathAdvanceCamera travels along the record's "PathPoints" at the runner's speed. It listens to
// the camera stack: after its camera was pushed, the next change of the entity's transform starts
// the camera over from the beginning of its path at the entity's place; every transform change
// turns the camera's path rotation with the entity's rotation since the record was read.
//
// "SpeedFactor" missing means 0 (the camera does not travel); the four switches default to off.
#include <memory>

#include "Cameras/CameraMgrObserver.h"
#include "Entities/CameraEntity.h"
#include "Entities/PathAdvanceCamera.h"

class CameraPathAdvanceEntity : public CameraEntity, public CameraMgrObserver {
  DECLARE_TYPE_IDENTITY(CameraPathAdvanceEntity, "CameraPathAdvanceEntity", CameraEntity, CameraMgrObserver)
 public:
  explicit CameraPathAdvanceEntity(const EntityTemplate& entityTemplate);
  // Leaves the camera stack's observers, then deletes the camera.
  ~CameraPathAdvanceEntity() override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }

  // GameEntity::SyncTransformFromNode, then the record and the camera with its paths.
  void SyncTransformFromNode() override { ReadParams(); }
  void ReadParams();
  void TransformChangedHook(std::uint32_t) override { SyncCamera(); }
  virtual void SyncCamera();
  void OnCameraPushed(BaseCamera* camera) override;

  PathAdvanceCamera* GetPathAdvanceCamera() const { return camera_.get(); }
  bool IsPushed() const { return pushed_; }

 private:
  float fov_ = 0.0f;
  float pathWidth_ = 0.0f;
  std::uint32_t numSamples_ = 0;
  float initialRotation_[4] = {0, 0, 0, 1};
  std::unique_ptr<PathAdvanceCamera> camera_;
  bool pushed_ = false;
};
