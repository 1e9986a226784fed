#pragma once
// The engine's float comparisons: the single-precision epsilon (2^-23) and the relative test that
// decides whether two stored values count as equal.
#include <algorithm>
#include <cmath>

namespace kiv {

constexpr float kFloatEpsilon = 1.1920929e-7f;

// |a - b| <= max(|a|, |b|, 1) * epsilon.
inline bool NearlyEqual(float a, float b) {
  return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0f}) * kFloatEpsilon;
}

}  // namespace kiv
