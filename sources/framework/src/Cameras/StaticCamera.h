#pragma once
// StaticCamera: a camera standing at a fixed position that turns to look at its target and can
// zoom to keep the target's apparent size within a band.
#include <cstdint>

#include "Cameras/BaseCamera.h"
#include "core/FloatTween.h"

class CameraTarget;

class StaticCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(StaticCamera, "StaticCamera", BaseCamera)
 public:
  // target may be null and is not owned; focusOffset is in the target's frame. Runs one update
  // with frame time 0, so the rotation is valid before the first frame.
  StaticCamera(const float position[3], CameraTarget* target, const float focusOffset[3], float fov);

  void SetPosition(const float position[3]) override;
  void GetPosition(float out[3]) const override;
  void GetRotation(float out[4]) const override;
  // The current value of the field-of-view tween.
  float GetFov() const override { return fovTween.current; }
  // Advances the zoom, turns towards the focus point and, with autoZoom, retargets the zoom when
  // the target's apparent size has left [minScreenSize, maxScreenSize].
  void Update(std::uint32_t dt) override;

  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  CameraTarget* target;
  float focusOffset[3] = {0, 0, 0};
  // The field of view given at construction; the static camera entity rewinds the tween to it.
  float fieldOfView;
  bool autoZoom = false;
  FloatTween fovTween;
  // The band, as a fraction of the view's half height, within which the target's apparent size
  // (its radius) is left alone.
  float minScreenSize = 0.7f;
  float maxScreenSize = 1.0f;
};
