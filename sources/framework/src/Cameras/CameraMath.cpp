/*
 * Builds, splits and joins camera rotations and derives aim points from a target's pose.
 * JoinAngles multiplies the quaternions of the axis helpers in exactly the order SplitAngles
 * assumes, so the two have to change together.
 */
#include "Cameras/CameraMath.h"

#include <cmath>

#include "Math/Vector3.h"
#include "core/Quaternion.h"
#include "mirel/CameraTarget.h"

void CameraMath::AboutX(float angle, float out[4]) {
  out[0] = std::sin(angle / 2), out[1] = 0, out[2] = 0, out[3] = std::cos(angle / 2);
}

void CameraMath::AboutY(float angle, float out[4]) {
  out[0] = 0, out[1] = std::sin(angle / 2), out[2] = 0, out[3] = std::cos(angle / 2);
}

void CameraMath::AboutZ(float angle, float out[4]) {
  out[0] = 0, out[1] = 0, out[2] = std::sin(angle / 2), out[3] = std::cos(angle / 2);
}

void CameraMath::LookAtOrientation(const float d[3], const float previous[4], float out[4]) {
  static constexpr float kUp[3] = {0, 0, 1};
  float r[3];
  Vector3::Cross(kUp, d, r);
  if (!Vector3::Normalise(r)) {
    // Looking straight up or down: any horizontal right axis fits; keep the one the camera had.
    float rows[3][3];
    kiv::Quaternion::ToRotationRows(previous, rows[0], rows[1], rows[2]);
    r[0] = rows[0][0], r[1] = rows[0][1], r[2] = 0;
    if (!Vector3::Normalise(r)) r[0] = 1, r[1] = 0, r[2] = 0;
  }
  float u[3];
  // d and r are perpendicular unit vectors, so u needs no normalising. For d = (0, -1, 0), r is
  // (1, 0, 0), u is (0, 0, 1) and back is (0, 1, 0), which is the identity rotation.
  Vector3::Cross(d, r, u);
  const float back[3] = {-d[0], -d[1], -d[2]};
  // out is written only here, after previous has been read, which is what lets the two alias.
  kiv::Quaternion::FromRotationRows(r, back, u, out);
}

void CameraMath::SplitAngles(const float q[4], float& alpha, float& beta, float& gamma) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  // s is the sine of beta. Rounding can push it slightly past 1 or -1, where asin would give NaN,
  // so the pole branches catch those values too. At a pole alpha and gamma turn about the same
  // axis and cannot be told apart; alpha is set to 0 and gamma carries the whole turn.
  const float s = 2 * (x * w - y * z);
  if (s >= 1) {
    beta = 1.5707964f;
    alpha = 0;
    gamma = std::atan2(-2 * (x * z - y * w), 2 * (x * w + y * z));
  } else if (s <= -1) {
    // Straight down: with alpha 0, q = qY(gamma) (x) qX(-pi/2) gives -2(xz - yw) = sin(gamma) and
    // -2(xw + yz) = cos(gamma).
    beta = -1.5707964f;
    alpha = 0;
    gamma = std::atan2(-2 * (x * z - y * w), -2 * (x * w + y * z));
  } else {
    beta = std::asin(s);
    alpha = std::atan2(2 * (z * w + x * y), 1 - 2 * (x * x + z * z));
    gamma = std::atan2(2 * (y * w + x * z), 1 - 2 * (x * x + y * y));
  }
}

void CameraMath::JoinAngles(float alpha, float beta, float gamma, float out[4]) {
  float qy[4], qx[4], qz[4];
  AboutY(gamma, qy);
  AboutX(beta, qx);
  AboutZ(alpha, qz);
  kiv::Quaternion::Multiply(qy, qx, out);
  kiv::Quaternion::Multiply(out, qz, out);
}

void CameraMath::FocusPoint(const CameraTarget& target, const float offset[3], float out[3]) {
  float position[3], rotation[4], turned[3];
  target.GetTargetPosition(position);
  target.GetTargetRotation(rotation);
  kiv::Quaternion::Rotate(rotation, offset, turned);
  for (int i = 0; i < 3; ++i) out[i] = position[i] + turned[i];
}
