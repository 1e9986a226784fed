#pragma once
// Operations on 3-component float vectors stored as three floats.
#include <cmath>

#include "core/FloatCompare.h"

struct Vector3 {
  // out = a x b. out may alias a or b.
  static void Cross(const float a[3], const float b[3], float out[3]) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
  }
  static float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
  // Scales v to unit length; false (v untouched) when its length is within the float epsilon of 0.
  static bool Normalise(float v[3]) {
    const float length = Length(v);
    if (length <= kiv::kFloatEpsilon) return false;
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return true;
  }
};
