/*
 * Computes where a camera carried around a target stands and how it is turned. The base update
 * eases the orientation towards the wanted one and derives the position from the eased value, so
 * both swing together. The collision variant runs that update twice in a frame: first as a probe
 * whose placement goes to the collision query, then for real from the saved state, with a zoom
 * scaling the result towards the target.
 */
#include "Cameras/FixedCamera.h"

#include <algorithm>
#include <cmath>

#include "Cameras/CameraCollisionQuery.h"
#include "Cameras/CameraMath.h"
#include "core/FloatCompare.h"
#include "core/Quaternion.h"
#include "mirel/CameraTarget.h"

// distance and pitch are computed from the horizontal and height members, so those must stay
// declared before them. A horizontal of 3 and a height of 4 give a distance of 5 and a pitch of
// about 0.927.
FixedCamera::FixedCamera(bool follow, CameraTarget* followed, const float offset[3], float horizontalDistance,
                         float heightAbove, float fieldOfView, float yawAngle)
    : yaw(yawAngle),
      target(followed),
      horizontal(std::fabs(horizontalDistance) <= kiv::kFloatEpsilon ? 2.3841858e-7f : horizontalDistance),
      height(heightAbove),
      distance(std::sqrt(horizontal * horizontal + height * height)),
      pitch(std::atan2(height, horizontal)),
      fov(fieldOfView),
      followTargetRotation(follow) {
  std::copy(offset, offset + 3, focusOffset);
}

void FixedCamera::GetPosition(float out[3]) const { std::copy(position, position + 3, out); }

void FixedCamera::GetRotation(float out[4]) const { std::copy(orientation.current, orientation.current + 4, out); }

void FixedCamera::Update(std::uint32_t dt) {
  orientation.Advance(static_cast<std::int32_t>(dt));
  float p[3] = {0, 0, 0};
  float r[4] = {0, 0, 0, 1};
  if (target) {
    target->GetTargetPosition(p);
    target->GetTargetRotation(r);
  }
  float tilt[4], turn[4], desired[4];
  CameraMath::AboutX(-pitch, tilt);
  CameraMath::AboutZ(yaw, turn);
  if (followTargetRotation && target) {
    kiv::Quaternion::Multiply(tilt, r, desired);
    kiv::Quaternion::Multiply(desired, turn, desired);
  } else {
    kiv::Quaternion::Multiply(tilt, turn, desired);
  }
  orientation.SetTarget(desired);

  static constexpr float kForward[3] = {0, 1, 0};
  float offset[3], back[3];
  // The focus offset turns with the target even when followTargetRotation is off, because r holds
  // its rotation either way.
  kiv::Quaternion::Rotate(r, focusOffset, offset);
  kiv::Quaternion::Rotate(orientation.current, kForward, back);
  for (int i = 0; i < 3; ++i) position[i] = p[i] + offset[i] + back[i] * distance;
}

void FixedCollisionCamera::ApplyZoom() {
  float look[3];
  target->GetTargetAimPosition(look);
  for (int i = 0; i < 3; ++i) position[i] = look[i] + (position[i] - look[i]) * zoom.current;
}

void FixedCollisionCamera::Update(std::uint32_t dt) {
  if (!testCollisions || !target) {
    if (!testCollisions) zoom = SmoothedValue(1.0f, 0);
    FixedCamera::Update(dt);
    return;
  }
  zoom.Update(static_cast<std::int32_t>(dt));
  const float c = zoom.current;

  // Probe: the camera at its settled orientation, at the zoom the last clear view allowed.
  const OrientationTween savedOrientation = orientation;
  float savedPosition[3];
  std::copy(position, position + 3, savedPosition);
  std::copy(orientation.target, orientation.target + 4, orientation.current);
  orientation.duration = 0;
  orientation.elapsed = 0;
  orientation.running = false;
  if (!hitLastFrame) {
    zoom.from = zoom.current = zoom.target = lastFraction;
    zoom.elapsed = 0;
    zoom.running = false;
  }
  FixedCamera::Update(dt);
  ApplyZoom();

  float look[3], hit[3];
  target->GetTargetAimPosition(look);
  const bool blocked = collisionQuery && collisionQuery->IsViewBlocked(position, orientation.current, look, hit,
                                                                       kQueryFlags, collisionGroup, ignoredObject);
  if (blocked) {
    lastFraction = zoom.current;
    hitLastFrame = true;
    static constexpr float kView[3] = {0, -1, 0};
    float a[3], p[3];
    kiv::Quaternion::Rotate(orientation.current, kView, a);
    target->GetTargetPosition(p);
    // Both sums run along the view: ahead from the blocking point to the target, lead from the
    // target to the look point. With a distance of 8, a lead of 0 and the blocker 2 before the
    // target, the fraction is 0.25.
    float ahead = 0, lead = 0;
    for (int i = 0; i < 3; ++i) {
      ahead += (p[i] - hit[i]) * a[i];
      lead += (look[i] - p[i]) * a[i];
    }
    zoom.SetTarget(std::clamp(ahead / (lead + distance), kMinFraction, 1.0f));
  } else {
    // The first clear frame after a hit only clears the flag; a second one resets lastFraction to
    // 1, and the frame after that probes at the full distance.
    if (!hitLastFrame) lastFraction = 1.0f;
    hitLastFrame = false;
  }

  // Restart from this frame's value: in at once, out over kEaseOutMs.
  zoom.from = zoom.current = c;
  zoom.elapsed = 0;
  zoom.running = !kiv::NearlyEqual(c, zoom.target);
  if (c > zoom.target) {
    zoom.running = false;
    zoom.current = zoom.target;
    zoom.duration = 0;
  } else {
    zoom.duration = kEaseOutMs;
  }

  // The probe put the tween at its end; without this restore the camera would jump there instead
  // of easing.
  orientation = savedOrientation;
  std::copy(savedPosition, savedPosition + 3, position);
  FixedCamera::Update(dt);
  ApplyZoom();
}
