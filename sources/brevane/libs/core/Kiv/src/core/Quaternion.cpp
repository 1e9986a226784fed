#include "core/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace kiv {

void Quaternion::Multiply(const float a[4], const float b[4], float out[4]) {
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
    const float theta = std::acos(-std::max(d, -1.0f));
    const float s = std::sin(theta);
    wa = -std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  for (int i = 0; i < 4; ++i) out[i] = a[i] * wa + b[i] * wb;
}

}  // namespace kiv
