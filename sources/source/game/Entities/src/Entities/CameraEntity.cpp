#include "Entities/CameraEntity.h"

#include <algorithm>

#include "Math/Vector3.h"
#include "core/Quaternion.h"

void CameraEntity::GetOrientation(float out[4]) const {
  if (target_ && LookAtRotation(GetPosition(), target_->GetPosition(), out)) return;
  const float* rotation = GetRotation();
  std::copy(rotation, rotation + 4, out);
}

bool CameraEntity::LookAtRotation(const float eye[3], const float target[3], float out[4]) {
  float forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  if (!Vector3::Normalise(forward)) return false;
  float right[3];
  const float z[3] = {0, 0, 1}, y[3] = {0, 1, 0};
  Vector3::Cross(forward, z, right);
  if (!Vector3::Normalise(right)) {
    Vector3::Cross(forward, y, right);
    Vector3::Normalise(right);
  }
  float up[3];
  Vector3::Cross(right, forward, up);
  // The camera's x axis goes to -right, its y axis to -forward and its z axis to up.
  const float rx[3] = {-right[0], -right[1], -right[2]};
  const float ry[3] = {-forward[0], -forward[1], -forward[2]};
  kiv::Quaternion::FromRotationRows(rx, ry, up, out);
  return true;
}
