/*
 * Holds a camera at a fixed position and, on each update, turns it towards the target's focus
 * point and may set a new goal for the field-of-view tween. Update advances that tween before it
 * measures anything, then aims, then judges the zoom. The constructor ends with the same Update,
 * so position and offset have to be copied before it.
 */
#include "Cameras/StaticCamera.h"

#include <algorithm>
#include <cmath>

#include "Cameras/CameraMath.h"
#include "Math/Vector3.h"
#include "core/FloatCompare.h"
#include "mirel/CameraTarget.h"

StaticCamera::StaticCamera(const float p[3], CameraTarget* followed, const float offset[3], float fov)
    : target(followed), fieldOfView(fov), fovTween(fov, 1000) {
  std::copy(p, p + 3, position);
  std::copy(offset, offset + 3, focusOffset);
  Update(0);
}

void StaticCamera::SetPosition(const float p[3]) { std::copy(p, p + 3, position); }

void StaticCamera::GetPosition(float out[3]) const { std::copy(position, position + 3, out); }

void StaticCamera::GetRotation(float out[4]) const { std::copy(rotation, rotation + 4, out); }

void StaticCamera::Update(std::uint32_t dt) {
  fovTween.Advance(static_cast<std::int32_t>(dt));
  if (!target) return;
  float focus[3];
  CameraMath::FocusPoint(*target, focusOffset, focus);
  float d[3] = {focus[0] - position[0], focus[1] - position[1], focus[2] - position[2]};
  const float range = Vector3::Length(d);
  // A target at the camera gives no direction and no apparent size: keep the view as it is.
  if (!Vector3::Normalise(d)) return;
  CameraMath::LookAtOrientation(d, rotation, rotation);

  if (!autoZoom) return;
  // The size is judged at the tween's goal, not its current value, so a zoom still under way isn't
  // ordered again.
  const float halfTan = std::tan(fovTween.target / 2);
  const float halfHeight = halfTan * range;
  // Written as a negation so that a NaN height is turned away too.
  if (!(halfHeight > kiv::kFloatEpsilon)) return;
  const float ratio = target->GetTargetRadius() / halfHeight;
  float k;
  if (minScreenSize == maxScreenSize) {
    if (maxScreenSize == 0) return;
    k = ratio / maxScreenSize;
  } else if (ratio < minScreenSize) {
    if (maxScreenSize == 0) return;
    // A fixed step, not an exact fit: with the band 0.7 to 1.0, a ratio of 0.5 is divided by k =
    // 0.7 and becomes 0.71. A ratio of 0.3 needs three updates: 0.43, 0.61, 0.87.
    k = minScreenSize / maxScreenSize;
  } else if (ratio > maxScreenSize) {
    if (minScreenSize == 0) return;
    k = maxScreenSize / minScreenSize;
  } else {
    return;
  }
  fovTween.SetTarget(2 * std::atan(halfTan * k));
}
