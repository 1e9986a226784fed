#pragma once
// FixedCamera: a camera carried at a fixed distance, height and yaw from its target's focus point,
// turning with the target when followTargetRotation is set. FixedCollisionCamera adds a zoom that
// pulls the camera in front of whatever blocks the view and eases it back out afterwards.
#include <cstdint>

#include "Cameras/BaseCamera.h"
#include "Cameras/CameraTweens.h"
#include "core/SmoothedValue.h"

class CameraCollisionQuery;
class CameraTarget;
class PhysicsObject;

class FixedCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(FixedCamera, "FixedCamera", BaseCamera)
 public:
  // A horizontal distance within the float epsilon of 0 becomes 2.3841858e-7, so the pitch stays
  // finite. target may be null and is not owned; focusOffset is in the target's frame. Owners set
  // orientation.duration afterwards (0: the camera turns at once).
  FixedCamera(bool followTargetRotation, CameraTarget* target, const float focusOffset[3], float horizontal,
              float height, float fov, float yaw);

  void GetPosition(float out[3]) const override;
  // The current value of the orientation tween.
  void GetRotation(float out[4]) const override;
  float GetFov() const override { return fov; }
  void Update(std::uint32_t dt) override;

  float yaw;
  CameraTarget* target;
  float focusOffset[3] = {0, 0, 0};
  float horizontal;
  float height;
  float distance;  // sqrt(horizontal^2 + height^2)
  float pitch;     // atan2(height, horizontal)
  float position[3] = {0, 0, 0};
  OrientationTween orientation;
  float fov;
  bool followTargetRotation;
};

// Answers as a FixedCamera.
class FixedCollisionCamera : public FixedCamera {
 public:
  static constexpr std::uint32_t kQueryFlags = 481;
  // The ease back out after an obstacle has gone.
  static constexpr std::int32_t kEaseOutMs = 3000;
  static constexpr float kMinFraction = 0.001f;

  using FixedCamera::FixedCamera;

  // Without testCollisions or a target exactly FixedCamera::Update (the zoom then stays 1).
  // Otherwise a probe pass places the camera where the previous zoom would and asks the query;
  // a blocked view makes the zoom jump in front of the blocking point in the same frame, a clear
  // one lets it ease back towards the full distance.
  void Update(std::uint32_t dt) override;

  bool testCollisions = false;
  // Not owned; without one the view is never blocked.
  CameraCollisionQuery* collisionQuery = nullptr;
  SmoothedValue zoom{1.0f, 0};
  float lastFraction = 1.0f;
  bool hitLastFrame = false;
  std::uint16_t collisionGroup = 9;
  const PhysicsObject* ignoredObject = nullptr;

 private:
  // position = L + (position - L) * zoom, with L the target's look point.
  void ApplyZoom();
};
