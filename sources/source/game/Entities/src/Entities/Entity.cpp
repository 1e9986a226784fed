/*
 * Works out a camera's rotation: towards its target when it has one, else the stored rotation.
 * LookAtRotation builds three perpendicular axes and turns them into a quaternion.
 */
#include "Entities/Entity.h"

#include <algorithm>
#include <cmath>

#include "core/FloatCompare.h"
#include "core/Quaternion.h"

namespace {

// The result goes through locals, so out may be the same array as a or b.
void Cross(const float a[3], const float b[3], float out[3]) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

bool Normalise(float v[3]) {
  const float length = Length(v);
  if (length <= kiv::kFloatEpsilon) return false;
  for (int i = 0; i < 3; ++i) v[i] /= length;
  return true;
}

}  // namespace

void CameraEntity::GetOrientation(float out[4]) const {
  // A target at the camera's own position gives no direction; the stored rotation is then used.
  if (target_ && LookAtRotation(position, target_->position, out)) return;
  std::copy(rotation, rotation + 4, out);
}

bool CameraEntity::LookAtRotation(const float eye[3], const float target[3], float out[4]) {
  float forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  if (!Normalise(forward)) return false;
  float right[3];
  const float z[3] = {0, 0, 1}, y[3] = {0, 1, 0};
  Cross(forward, z, right);
  // Looking straight up or down, forward is parallel to z and their cross product vanishes.
  // Forward (0, 0, 1) then takes right (-1, 0, 0) from the y axis.
  if (!Normalise(right)) {
    Cross(forward, y, right);
    Normalise(right);
  }
  float up[3];
  Cross(right, forward, up);
  // The camera's x axis goes to -right, its y axis to -forward and its z axis to up.
  const float rx[3] = {-right[0], -right[1], -right[2]};
  const float ry[3] = {-forward[0], -forward[1], -forward[2]};
  kiv::Quaternion::FromRotationRows(rx, ry, up, out);
  return true;
}

