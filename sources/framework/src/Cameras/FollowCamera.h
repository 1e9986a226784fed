#pragma once
// FollowCamera: a chase camera on a leash behind its target. It circles a pivot above the target,
// keeps `distance` from the point `height` above the pivot on whichever side it already is, looks
// at the pivot and never looks more than 60 degrees up or down. A look-at episode swings it round
// the pivot until a second object comes into view behind the target.
#include <cstdint>
#include <functional>

#include "Cameras/BaseCamera.h"
#include "core/SmoothValue.h"

class CameraTarget;

class FollowCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(FollowCamera, "FollowCamera", BaseCamera)
 public:
  // Milliseconds on some clock.
  using Clock = std::function<std::int64_t()>;

  // target may be null and is not owned; focusOffset is in the target's frame (turned only by the
  // target's heading). lookStartMs starts at the game clock's time.
  FollowCamera(CameraTarget* target, const float focusOffset[3], float distance, float height, float fov);

  void GetPosition(float out[3]) const override;
  // C (x) A (x) B.
  void GetRotation(float out[4]) const override;
  float GetFov() const override { return fov; }
  void Update(std::uint32_t dt) override;

  // Starts an episode looking towards lookTarget (blending in over blendMs, holding for holdMs,
  // then blending back when blendBack is set or ending at once), or with null ends the current one
  // (at once with blendMs 0). Nothing happens when lookTarget is the current look target.
  void LookAt(CameraTarget* lookTarget, std::uint32_t holdMs, std::uint32_t blendMs, bool blendBack);

  float position[3] = {0, 0, 0};
  float pivot[3] = {0, 0, 0};
  // A is the camera's own orientation towards the pivot; C carries a look-at swing for one frame.
  float a[4] = {0, 0, 0, 1};
  float b[4] = {0, 0, 0, 1};
  float c[4] = {0, 0, 0, 1};
  float fov;
  float distance;
  float height;
  CameraTarget* target;
  float focusOffset[3] = {0, 0, 0};
  bool firstUpdate = true;
  float lastPosition[3] = {0, 0, 0};
  // The look-at weight: 0 the camera's own view, 1 the look target's.
  SmoothValue lookBlend;
  float lookFrom[4] = {0, 0, 0, 1};
  float lookTo[4] = {0, 0, 0, 1};
  bool blendBack = false;
  CameraTarget* lookTarget = nullptr;
  // Episode times: the wall clock with useRealTime, else the game clock; with useFixedTime the
  // owner drives fixedElapsedMs instead.
  bool useRealTime = false;
  std::int64_t lookStartMs = 0;
  bool useFixedTime = false;
  std::int64_t fixedElapsedMs = 0;
  std::uint32_t holdMs = 0;

  // The game clock defaults to the current application's frame clock (0 without an application),
  // the wall clock to a monotonic clock; tests replace them.
  Clock gameClock;
  Clock realClock;

 private:
  std::int64_t Now() const;
};
