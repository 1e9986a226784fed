/*
 * Builds a camera that advances along a path from the record, and restarts it when it is pushed.
 * The entity registers with the camera manager for its lifetime; a push only sets a flag, which
 * the next SyncCamera turns into a restart. The same sync passes on how far the entity has turned
 * since the record was read.
 */
#include "Entities/CameraPathAdvanceEntity.h"

#include <algorithm>

#include "Cameras/CameraManager.h"
#include "Entities/CameraPathPoints.h"
#include "Entities/PathEntity.h"
#include "core/Quaternion.h"

namespace {
constexpr float kDegrees = 3.1415927f / 180.0f;
}  // namespace

CameraPathAdvanceEntity::CameraPathAdvanceEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CameraEntity(entityTemplate) {
  if (CameraManager* manager = CameraManager::Instance()) manager->Add(this);
}

CameraPathAdvanceEntity::~CameraPathAdvanceEntity() {
  if (CameraManager* manager = CameraManager::Instance()) manager->Remove(this);
  camera_.reset();
}

void CameraPathAdvanceEntity::ReadParams() {
  // The base sync comes first, because the rotation and position used below are read from the
  // entity's transform.
  GameEntity::SyncTransformFromNode();
  float degrees = 0.0f;
  GetFloat(kiv::String("Fov"), &degrees);
  fov_ = degrees * kDegrees;
  float offsetStart[3] = {0, 0, 0}, offsetEnd[3] = {0, 0, 0};
  GetVec3f(kiv::String("FocusOffsetStart"), offsetStart);
  GetVec3f(kiv::String("FocusOffsetEnd"), offsetEnd);
  float speedFactor = 0.0f;
  GetFloat(kiv::String("SpeedFactor"), &speedFactor);
  bool onlyFirstHeight = false, onlyFirstPosition = false, withPathRotation = false, useFocusRotation = false;
  GetBool(kiv::String("UseOnlyFirstTargetHeightPosition"), &onlyFirstHeight);
  GetBool(kiv::String("UseOnlyFirstTargetPosition"), &onlyFirstPosition);
  GetBool(kiv::String("WithPathRotation"), &withPathRotation);
  GetBool(kiv::String("UseFocusRotation"), &useFocusRotation);
  GetFloat(kiv::String("PathWidth"), &pathWidth_);
  const CameraPathInterpolation interpolation = CameraPathInterpolation::Read(
      *this, kiv::String("interpType"), kiv::String("numSamples"), kiv::String("tension"), kiv::String("bias"));
  numSamples_ = static_cast<std::uint32_t>(interpolation.numSamples);
  const CameraPathPoints points = CameraPathPoints::Read(*this, kiv::String("PathPoints"));

  const float* rotation = GetRotation();
  // This rotation is the reference for SyncCamera, so it is taken together with the path points it
  // belongs to.
  std::copy(rotation, rotation + 4, initialRotation_);
  camera_ = std::make_unique<PathAdvanceCamera>(offsetStart, offsetEnd, onlyFirstHeight, onlyFirstPosition, fov_,
                                                speedFactor, withPathRotation, useFocusRotation);
  camera_->BuildPaths(points.positions.data(), points.Count(), points.rotations.data(), nullptr, interpolation.kind,
                      interpolation.numSamples, PathEntity::kDebugColour, pathWidth_, interpolation.tension,
                      interpolation.bias);
  camera_->SetBase(GetPosition());
}

void CameraPathAdvanceEntity::SyncCamera() {
  if (!camera_) return;
  if (pushed_) {
    pushed_ = false;
    camera_->Restart();
    // The base is set again on restart because the entity may have moved since the camera was
    // built.
    camera_->SetBase(GetPosition());
  }
  float inverse[4];
  kiv::Quaternion::Conjugate(initialRotation_, inverse);
  // The product is the turn relative to the rotation at build time: identity while the entity has
  // not turned, and 45 degrees of yaw if it went from 30 to 75.
  kiv::Quaternion::Multiply(GetRotation(), inverse, camera_->pathRotation);
}

void CameraPathAdvanceEntity::OnCameraPushed(BaseCamera* camera) {
  // Pushes of other cameras are ignored, and testing camera_ first keeps a null argument from
  // matching a camera not yet built.
  if (camera_ && camera == camera_.get()) pushed_ = true;
}
