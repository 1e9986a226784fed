/*
 * Forwards rotation and interpolation to the engine's quaternion code and adds two constructions:
 * a quaternion from three axis images, and a camera orientation from two points. LookAt builds an
 * orthonormal frame with the local vector helpers and hands its rows to FromRotationRows, which
 * relies on them being unit length and perpendicular.
 */
#include "Entities/Quaternion.h"

#include <cmath>

#include "core/FloatCompare.h"
#include "core/Quaternion.h"

namespace Quaternion {

namespace {

// The result is gathered in locals first, so out may be the same array as a or b.
void Cross(const float a[3], const float b[3], float out[3]) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A vector no longer than the epsilon is left as it was and reported with false, which avoids
// dividing by almost zero.
bool Normalise(float v[3]) {
  const float length = Length(v);
  if (length <= kiv::kFloatEpsilon) return false;
  for (int i = 0; i < 3; ++i) v[i] /= length;
  return true;
}

}  // namespace

// The kiv qualification matters: a plain Rotate here would call this function again without end.
void Rotate(const float q[4], const float v[3], float out[3]) { kiv::Quaternion::Rotate(q, v, out); }

void Slerp(const float a[4], const float b[4], float t, float out[4]) { kiv::Quaternion::Slerp(a, b, t, out); }

void FromRotationRows(const float x[3], const float y[3], const float z[3], float out[4]) {
  // With Rotate(q, v) = v . R, R is the usual column-vector matrix of q: R[i][j] = rows[i][j].
  const float m00 = x[0], m01 = x[1], m02 = x[2];
  const float m10 = y[0], m11 = y[1], m12 = y[2];
  const float m20 = z[0], m21 = z[1], m22 = z[2];
  const float trace = m00 + m11 + m22;
  // The trace equals 4w² - 1, so this branch has w above 0.5. The others divide by the largest of
  // x, y and z, which keeps s at 2 or more for orthonormal rows. The identity has trace 3, s = 4
  // and w = 1; a half turn about z has trace -1 and takes the last branch with z = 1, w = 0.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;  // 4w
    out[3] = s / 4;
    out[0] = (m21 - m12) / s;
    out[1] = (m02 - m20) / s;
    out[2] = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;  // 4x
    out[3] = (m21 - m12) / s;
    out[0] = s / 4;
    out[1] = (m01 + m10) / s;
    out[2] = (m02 + m20) / s;
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;  // 4y
    out[3] = (m02 - m20) / s;
    out[0] = (m01 + m10) / s;
    out[1] = s / 4;
    out[2] = (m12 + m21) / s;
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;  // 4z
    out[3] = (m10 - m01) / s;
    out[0] = (m02 + m20) / s;
    out[1] = (m12 + m21) / s;
    out[2] = s / 4;
  }
}

bool LookAt(const float eye[3], const float target[3], float out[4]) {
  float forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  if (!Normalise(forward)) return false;
  float right[3];
  const float z[3] = {0, 0, 1}, y[3] = {0, 1, 0};
  Cross(forward, z, right);
  // A vertical view is parallel to z and gives no cross product; it is then perpendicular to y, so
  // the second attempt has a usable length.
  if (!Normalise(right)) {
    Cross(forward, y, right);
    Normalise(right);
  }
  float up[3];
  Cross(right, forward, up);
  // The camera's x axis goes to -right, its y axis to -forward and its z axis to up.
  const float rx[3] = {-right[0], -right[1], -right[2]};
  const float ry[3] = {-forward[0], -forward[1], -forward[2]};
  FromRotationRows(rx, ry, up, out);
  return true;
}

}  // namespace Quaternion
