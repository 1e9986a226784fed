/*
 * Places a camera beside its target by measuring the target against a path. Update takes the
 * target's focus point, finds the nearest place on the path and the place distOnPath further on,
 * and writes position and rotation, which the getters copy out. PathCameraMath supplies the
 * interpolation along the path and the look direction, and keeps no state of its own. The pose is
 * worked out afresh on each update without using the elapsed time; the earlier rotation matters
 * only where no new heading can be derived.
 */
#include "Entities/PathCamera.h"

#include <algorithm>
#include <cmath>

#include "Cameras/CameraMath.h"
#include "Paths/Path.h"
#include "core/Quaternion.h"
#include "mirel/CameraTarget.h"

void PathCameraMath::PointAt(const Path& path, std::int32_t segment, float fraction, float out[3]) {
  const std::int32_t count = path.PointCount();
  if (count <= 0) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  // At the last point both ends become the same point, so the fraction has no effect: with 5
  // points, segment 4 gives Point(4) twice.
  const std::int32_t i = std::clamp(segment, 0, count - 1);
  const float* a = path.Point(i);
  const float* b = path.Point(std::min(i + 1, count - 1));
  for (int k = 0; k < 3; ++k) out[k] = a[k] + (b[k] - a[k]) * fraction;
}

void PathCameraMath::RotationAt(const Path& path, std::int32_t segment, float fraction, float out[4]) {
  const std::int32_t count = path.PointCount();
  // The rotation of point 0 stands for the whole path: when it is there, one is expected for every
  // point.
  if (count <= 0 || !path.Rotation(0)) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    return;
  }
  const std::int32_t i = std::clamp(segment, 0, count - 1);
  kiv::Quaternion::Slerp(path.Rotation(i), path.Rotation(std::min(i + 1, count - 1)), fraction, out);
}

void PathCameraMath::LookFromTo(const float from[3], const float to[3], float rotation[4]) {
  float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Written as a negated comparison so that a NaN length also leaves the rotation alone, as a zero
  // length does.
  if (!(length > 0.0f)) return;
  for (float& c : d) c /= length;
  // The old rotation goes in as well as out, so it must hold a valid orientation before the call.
  CameraMath::LookAtOrientation(d, rotation, rotation);
}

PathCamera::PathCamera(const float focusOffset[3], float distOnPath, float fov, Path* path, CameraTarget* target)
    : target(target), distOnPath(distOnPath), fov(fov), path(path) {
  std::copy(focusOffset, focusOffset + 3, this->focusOffset);
}

void PathCamera::GetPosition(float out[3]) const { std::copy(position, position + 3, out); }

void PathCamera::GetRotation(float out[4]) const { std::copy(rotation, rotation + 4, out); }

void PathCamera::SetBase(const float at[3]) { std::copy(at, at + 3, base); }

void PathCamera::Update(std::uint32_t) {
  if (!target || !path || path->PointCount() <= 0) return;
  float focus[3];
  CameraMath::FocusPoint(*target, focusOffset, focus);

  float distance = 0.0f;
  const PathPosition nearest = path->FindNearest(focus, &distance);
  float onPath[3];
  PathCameraMath::PointAt(*path, nearest.segment, nearest.fraction, onPath);
  float offset[3] = {focus[0] - onPath[0], focus[1] - onPath[1], focus[2] - onPath[2]};
  // Beyond the path's width the offset keeps its direction at the width.
  if (distance > path->pathWidth && distance > 0.0f) {
    // With a width of 4 and a distance of 10 the scale is 0.4, which shortens the offset to length
    // 4.
    const float scale = path->pathWidth / distance;
    for (float& c : offset) c *= scale;
  }

  const PathPosition ahead = path->Advance(nearest.segment, nearest.fraction, distOnPath);
  float q1[4], q2[4], inverse[4], turn[4];
  PathCameraMath::RotationAt(*path, nearest.segment, nearest.fraction, q1);
  PathCameraMath::RotationAt(*path, ahead.segment, ahead.fraction, q2);
  kiv::Quaternion::Conjugate(q1, inverse);
  // Undoes the rotation at the nearest place, then applies the one ahead. The conjugate is an
  // inverse only for unit quaternions. On a path without rotations both are identity and the
  // offset stays unturned.
  kiv::Quaternion::Multiply(q2, inverse, turn);

  float at[3], turned[3];
  PathCameraMath::PointAt(*path, ahead.segment, ahead.fraction, at);
  kiv::Quaternion::Rotate(turn, offset, turned);
  for (int k = 0; k < 3; ++k) position[k] = at[k] + base[k] + turned[k];
  // Must follow the position, since the view starts from the final place, base included; base
  // moves the camera but not the point it looks at.
  PathCameraMath::LookFromTo(position, focus, rotation);
}
