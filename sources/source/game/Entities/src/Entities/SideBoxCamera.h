#pragma once
// SideBoxCamera: the side-view gameplay camera that follows the runner during a run. It keeps its
// target (a SideCameraTarget) weakly and never keeps it alive. For now it follows the target's
// position directly (focus = the target's position at each update); the smoothing, the altitude
// band and the zooms come with the gameplay camera's parameters.
#include <cstdint>
#include <memory>

#include "Cameras/BaseCamera.h"
#include "Entities/SideCameraTarget.h"

class SideBoxCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(SideBoxCamera, "SideBoxCamera", BaseCamera)
 public:
  SideBoxCamera() = default;

  // Follows the target when the reference can be locked and names one; otherwise nothing changes.
  void SetTarget(const std::weak_ptr<SideCameraTarget>& target);
  // The followed target, or null once it is gone.
  std::shared_ptr<SideCameraTarget> GetTarget() const { return target_.lock(); }

  // focus + zoom x offset.
  void GetPosition(float out[3]) const override;
  void GetRotation(float out[4]) const override;
  float GetFov() const override { return fov; }
  // Follows the target; a camera whose target is gone (or that has none) stays where it is.
  void Update(std::uint32_t dt) override;
  // Restarts the follow from the target's current position.
  void Reset() override;

  float rotation[4] = {0, 0, 0, 1};
  float offset[3] = {0, 0, 0};
  float fov = 0.0f;
  float focus[3] = {0, 0, 0};
  float zoom = 1.0f;

 private:
  std::weak_ptr<SideCameraTarget> target_;
};
