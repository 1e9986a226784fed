#pragma once
// SideBoxCamera: the side-view gameplay camera that follows the runner during a run, looking at it
// from negative y. Its focus follows the target's x and y; its altitude tracks the chunk's camera
// line and keeps the runner inside an altitude band, with smoothed offsets for jumps and landings;
// it zooms out with height and with speed. It keeps its target weakly and never keeps it alive.
#include <cstdint>
#include <memory>

#include "Cameras/BaseCamera.h"
#include "Entities/SideCameraTarget.h"
#include "core/SmoothedValue.h"

// The gameplay camera's parameters as the "CameraGameplay" record gives them.
struct GameplayCameraParams {
  float rotation[4] = {0, 0, 0, 1};
  float offset[3] = {0, 0, 0};  // (-Advance, -Distance, Height)
  float fov = 0.7853982f;       // radians; a record without "Fov" keeps 45°
  std::uint32_t targetSmoothDelay = 0;
  float topScrollOffsetDelta = 0.0f;
  float bottomScrollOffsetDelta = 0.0f;
  float bottomScrollOffsetDeltaFall = 0.0f;
  float fallZSpeedDotProductLimit = 0.0f;
  float fallAltitudeLimit = 0.0f;
  float upperAltitudeLimit = 0.0f;
  float lowerAltitudeLimit = 0.0f;
  std::uint32_t targetDistanceStretchDelay = 0;
  float targetDistanceStretchValue = 0.0f;
  float upperTargetDistanceHardLimit = 0.0f;
  float lowerTargetDistanceHardLimit = 0.0f;
  float zoomOutHeight = 0.0f;
  float zoomOutCoeficient = 0.0f;
  float zoomOutMax = 0.0f;
  float speedZoomOutMin[2] = {0, 0};  // x: speed where the speed zoom starts, y: its zoom there
  float speedZoomOutMax[2] = {0, 0};  // x: speed where it is full, y: its zoom there
  float speedZoomOutStep = 0.0f;      // largest change of the speed zoom per update
  std::uint32_t zoomInDelay = 0;
};

class SideBoxCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(SideBoxCamera, "SideBoxCamera", BaseCamera)
 public:
  SideBoxCamera();

  // Follows the target when the reference can be locked and names one (the altitude offset starts
  // again from 0); otherwise nothing changes.
  void SetTarget(const std::weak_ptr<SideCameraTarget>& target);
  // The followed target, or null once it is gone.
  std::shared_ptr<SideCameraTarget> GetTarget() const { return target_.lock(); }
  // Takes the parameters and resets the band and the smoothing of altitude, scroll and zoom-in.
  void SetParams(const GameplayCameraParams& params);
  const GameplayCameraParams& GetParams() const { return params_; }

  // focus + zoom x offset.
  void GetPosition(float out[3]) const override;
  void GetRotation(float out[4]) const override;
  float GetFov() const override { return params_.fov; }
  // One frame of dt milliseconds; a camera whose target is gone (or that has none) stays still.
  void Update(std::uint32_t dt) override;
  // Puts the focus on the target at once (the camera manager calls it when the camera becomes the
  // active one).
  void Reset() override { SnapToTarget(); }
  void SnapToTarget();
  // Drops the follow smoothing in progress: altitude, scroll and zoom-in start their next smoothing
  // from where they stand.
  void ResetFollow();
  // The camera line under the target: the current chunk's guide height at its x; 0 without target.
  float GetTrackHeight() const;

  bool contactSeen = false;
  bool groundSeen = false;
  float base = 0.0f;
  float focus[3] = {0, 0, 0};
  float bandHigh = 0.0f;
  float bandLow = 0.0f;
  float bandHeight = 0.0f;
  float zoom = 1.0f;
  SmoothedValue altitudeOffset;  // the focus altitude over the base
  SmoothedValue scrollOffset;
  // Set by the level script's freeze: holdHorizontal keeps the focus's x and y, holdAll keeps the
  // altitude, band, scroll and zoom.
  bool holdHorizontal = false;
  bool holdAll = false;
  SmoothedValue zoomRequestWeight{0.0f, 200};
  float zoomRequest = 0.0f;
  SmoothedValue zoomInWeight{0.0f, 200};
  float speedZoom = 1.0f;

 private:
  // The zoom's last step: the altitude and speed zooms, bounded by the parameters.
  void UpdateZoom(const SideCameraTarget& target, float altitude, float h, std::int32_t dt);

  std::weak_ptr<SideCameraTarget> target_;
  GameplayCameraParams params_;
};
