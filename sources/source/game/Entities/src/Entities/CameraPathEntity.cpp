/*
 * Registers the entity with the camera manager for its lifetime and builds a path and a PathCamera
 * from the record. ReadFocus has to run before OnCreated, because the field of view and focus
 * offset are handed over when the camera is constructed. Pushing the entity's own camera raises a
 * flag, and the next transform change consumes it to set the camera's base.
 */
#include "Entities/CameraPathEntity.h"

#include "Cameras/CameraManager.h"
#include "Entities/CameraPathPoints.h"
#include "Entities/PathEntity.h"
#include "Paths/Path.h"

namespace {
constexpr float kDegrees = 3.1415927f / 180.0f;
}  // namespace

CameraPathEntity::CameraPathEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CameraEntity(entityTemplate) {
  if (CameraManager* manager = CameraManager::Instance()) manager->Add(this);
}

CameraPathEntity::~CameraPathEntity() {
  if (CameraManager* manager = CameraManager::Instance()) manager->Remove(this);
  camera_.reset();
  path_.reset();
}

void CameraPathEntity::ReadFocus() {
  GameEntity::SyncTransformFromNode();
  float degrees = 0.0f;
  GetFloat(kiv::String("Fov"), &degrees);
  fov_ = degrees * kDegrees;
  GetVec3f(kiv::String("FocusOffset"), focusOffset_);
}

void CameraPathEntity::OnCreated() {
  GetFloat(kiv::String("DistOnPath"), &distOnPath_);
  GetFloat(kiv::String("PathWidth"), &pathWidth_);
  const CameraPathInterpolation interpolation = CameraPathInterpolation::Read(
      *this, kiv::String("interpType"), kiv::String("numSamples"), kiv::String("tension"), kiv::String("bias"));
  numSamples_ = static_cast<std::uint32_t>(interpolation.numSamples);
  const CameraPathPoints points = CameraPathPoints::Read(*this, kiv::String("PathPoints"));
  // The camera was given a raw pointer to the path, so it is dropped before the path it refers to.
  camera_.reset();
  path_.reset();
  if (points.Count() > 0) {
    path_ = std::make_unique<Path>(points.positions.data(), points.Count(), points.rotations.data(), nullptr,
                                   interpolation.kind, interpolation.numSamples, PathEntity::kDebugColour, pathWidth_,
                                   interpolation.tension, interpolation.bias);
  }
  camera_ = std::make_unique<PathCamera>(focusOffset_, distOnPath_, fov_, path_.get(), focusTarget_);
  camera_->SetBase(GetPosition());
  GameEntity::OnCreated();
}

void CameraPathEntity::SyncCamera() {
  // One move per push: later transform changes leave the base alone until this camera is pushed
  // again.
  if (!camera_ || !pushed_) return;
  pushed_ = false;
  camera_->SetBase(GetPosition());
}

void CameraPathEntity::OnCameraPushed(BaseCamera* camera) {
  if (camera_ && camera == camera_.get()) pushed_ = true;
}
