#pragma once
// FollowCameraEx: the follow camera that pulls itself in front of obstacles. With collision tests
// on, each update first tries the follow step at the current pull-in and probes the view from the
// look-at point to the near rectangle's corners; a blocked view pulls the camera in at once to just
// in front of the obstacle, and once the view is clear it eases back out over three seconds. The
// pull-in is the fraction of the follow distance the camera keeps from the point it looks at.
#include <cstdint>

#include "Cameras/FollowCamera.h"
#include "Entities/ProbeCameraCorners.h"
#include "core/SmoothedValue.h"

class RayFilter;

class FollowCameraEx : public FollowCamera {
  DECLARE_TYPE_IDENTITY(FollowCameraEx, "FollowCameraEx", FollowCamera)
 public:
  // Letting the camera out again after an obstacle eases over this time.
  static constexpr std::int32_t kEaseOutMs = 3000;

  FollowCameraEx(CameraTarget* target, const float focusOffset[3], float distance, float height, float fov);

  // Nothing for a frame of 0 ms or without a target; without collision tests the follow step.
  void Update(std::uint32_t dt) override;

  bool testCollisions = false;
  SmoothedValue pullIn{1.0f, 0};
  // The pull-in of the last blocked update, and whether the last update was blocked.
  float lastPullIn = 1.0f;
  bool blocked = false;
  // The probe points tested (the four corners) and the collision mask of the probe rays.
  std::uint32_t probeMask = kProbeCorners;
  std::uint32_t probeFilter = 9;
  RayFilter* probeContext = nullptr;
};
