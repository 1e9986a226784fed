/*
 * Stateless arithmetic on plain float arrays, so the calls need no order. No method normalises its
 * input or result: callers supply unit quaternions and renormalise where rounding error adds up.
 */
#include "core/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace kiv {

void Quaternion::Multiply(const float a[4], const float b[4], float out[4]) {
  // All four results are held in locals until the inputs have been read, which is what lets out
  // alias a or b.
  const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
  const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
  const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
  const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

void Quaternion::Conjugate(const float q[4], float out[4]) {
  out[0] = -q[0];
  out[1] = -q[1];
  out[2] = -q[2];
  out[3] = q[3];
}

void Quaternion::Rotate(const float q[4], const float v[3], float out[3]) {
  // c1 is v x u and c2 is c1 x u. For q = (0, 0, 0.7071, 0.7071) and v = (1, 0, 0) they are (0,
  // -0.7071, 0) and (-0.5, 0, 0), which gives (0, -1, 0).
  const float c1[3] = {v[1] * q[2] - v[2] * q[1], v[2] * q[0] - v[0] * q[2], v[0] * q[1] - v[1] * q[0]};
  const float c2[3] = {c1[1] * q[2] - c1[2] * q[1], c1[2] * q[0] - c1[0] * q[2], c1[0] * q[1] - c1[1] * q[0]};
  const float r[3] = {v[0] + 2 * q[3] * c1[0] + 2 * c2[0], v[1] + 2 * q[3] * c1[1] + 2 * c2[1],
                      v[2] + 2 * q[3] * c1[2] + 2 * c2[2]};
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}

void Quaternion::Slerp(const float a[4], const float b[4], float t, float out[4]) {
  const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  float wa = 0, wb = 0;
  if (d > 0.998f) {
    wa = 1 - t;
    wb = t;
  } else if (d >= 0) {
    // With d at most 0.998, s stays above about 0.06, so the divisions are well behaved.
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  } else if (static_cast<double>(d) <= -0.9999) {
    const float* pick = t < 0.5f ? a : b;
    const float q[4] = {pick[0], pick[1], pick[2], pick[3]};
    for (int i = 0; i < 4; ++i) out[i] = q[i];
    return;
  } else {
    // Measures the angle from -a, which is the same rotation as a: d = -0.5 gives 60 degrees
    // instead of 120. The minus in wa applies the flip, so t = 0 yields -a.
    const float theta = std::acos(-std::max(d, -1.0f));
    const float s = std::sin(theta);
    wa = -std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  for (int i = 0; i < 4; ++i) out[i] = a[i] * wa + b[i] * wb;
}

void Quaternion::FromRotationRows(const float x[3], const float y[3], const float z[3], float out[4]) {
  // With Rotate(q, v) = v . R, R is the usual column-vector matrix of q: R[i][j] = rows[i][j].
  const float m00 = x[0], m01 = x[1], m02 = x[2];
  const float m10 = y[0], m11 = y[1], m12 = y[2];
  const float m20 = z[0], m21 = z[1], m22 = z[2];
  const float trace = m00 + m11 + m22;
  // Each branch divides by four times a component known not to be small. Here s is above 2.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;  // 4w
    out[3] = s / 4;
    out[0] = (m21 - m12) / s;
    out[1] = (m02 - m20) / s;
    out[2] = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    // A half turn about x has the diagonal 1, -1, -1: s is 4 and the result is (1, 0, 0, 0).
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
    // Ties land here too: a zero diagonal gives s = 2 and z = 0.5.
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;  // 4z
    out[3] = (m10 - m01) / s;
    out[0] = (m02 + m20) / s;
    out[1] = (m12 + m21) / s;
    out[2] = s / 4;
  }
}

// Every term is a product of two components, so q and -q give the same rows, and a round trip
// through FromRotationRows may return -q.
void Quaternion::ToRotationRows(const float q[4], float rx[3], float ry[3], float rz[3]) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  rx[0] = 1 - 2 * y * y - 2 * z * z;
  rx[1] = 2 * x * y - 2 * z * w;
  rx[2] = 2 * x * z + 2 * y * w;
  ry[0] = 2 * x * y + 2 * z * w;
  ry[1] = 1 - 2 * x * x - 2 * z * z;
  ry[2] = 2 * y * z - 2 * x * w;
  rz[0] = 2 * x * z - 2 * y * w;
  rz[1] = 2 * y * z + 2 * x * w;
  rz[2] = 1 - 2 * x * x - 2 * y * y;
}

}  // namespace kiv
