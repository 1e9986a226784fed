/*
 * Turns the record into a fixed collision camera in one pass at creation. Missing keys fall back
 * to the local defaults, and the camera is built even when no focus target was found, so its
 * target may be null. After construction the turn and zoom tweens are adjusted to the record
 * before the base creation step runs.
 */
#include "Entities/CameraFixedEntity.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/Log.h"
#include "mirel/Path.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

}  // namespace

const kiv::String CameraFixedEntity::kRecordType("CameraFixed");

void CameraFixedEntity::OnCreated() {
  float distance = 10.0f, height = 3.0f, fov = 0.0f;
  // The default goes through the degree conversion like a value read from the record: -1.57 degrees.
  float angle = -1.5707964f;
  GetFloat(kiv::String("Distance"), &distance);
  GetFloat(kiv::String("Height"), &height);
  // Without "Fov" the camera keeps the usual 45-degree view: a field of view of 0 would leave it
  // with no picture at all.
  fov = GetFloat(kiv::String("Fov"), &fov) ? fov * kDegreesToRadians : kDefaultFieldOfView;
  GetFloat(kiv::String("Angle"), &angle);
  angle *= kDegreesToRadians;

  bool relativeToTarget = false;
  std::uint32_t rotationDelay = 0;
  GetBool(kiv::String("RelativeToTarget"), &relativeToTarget);
  // The delay is read only for a camera that turns with its target; otherwise it stays 0 and the
  // tween is stopped below.
  if (relativeToTarget) GetU32(kiv::String("RotationDelay"), &rotationDelay);

  mirel::Path path;
  GetPath(kiv::String("FocusTarget"), &path);
  if (path.components.Empty()) {
    KIV_LOG(kiv::kLogError, "[%s] Empty focus target path. Name - '%s'", "CameraFixedEntity", GetName().CStr());
  } else {
    focusTarget = FindCameraTarget(path);
  }
  float focusOffset[3] = {0, 0, 0};
  GetVec3f(kiv::String("FocusOffset"), focusOffset);
  bool testCollisions = false;
  GetBool(kiv::String("TestCollisions"), &testCollisions);

  camera_ =
      std::make_unique<FixedCollisionCamera>(relativeToTarget, focusTarget, focusOffset, distance, height, fov, angle);
  OrientationTween& orientation = camera_->orientation;
  // The duration is signed, so a delay such as 3000000000 is capped at 2147483647 instead of
  // turning negative.
  orientation.duration = static_cast<std::int32_t>(std::min<std::uint32_t>(rotationDelay, INT32_MAX));
  if (rotationDelay == 0) {
    orientation.running = false;
    orientation.elapsed = 0;
    // With no delay the current orientation must equal the target at once, as the stopped tween
    // will not carry it there.
    std::copy(orientation.target, orientation.target + 4, orientation.current);
  }
  camera_->testCollisions = testCollisions;
  if (!testCollisions) {
    camera_->zoom.from = camera_->zoom.current = camera_->zoom.target = 1.0f;
    camera_->zoom.elapsed = 0;
    camera_->zoom.running = false;
  }
  GameEntity::OnCreated();
}
