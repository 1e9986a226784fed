/*
 * Clamps the progress once, then evaluates a closed-form curve chosen by kind. Each in-out curve
 * squeezes its in shape into the first half and a mirrored copy into the second, so the two meet
 * at 0.5.
 */
#include "core/EaseCurve.h"

#include <cmath>

namespace {

// Powers by repeated squaring, so every caller rounds the same way.
float Pow2(float x) { return x * x; }
float Pow4(float x) { return Pow2(Pow2(x)); }
float Pow8(float x) { return Pow2(Pow4(x)); }

}  // namespace

float EaseCurve_Evaluate(std::uint32_t kind, float t) {
  t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
  const float u = 2.0f * t;  // progress through an in-out curve's two halves
  const float v = u - 2.0f;
  switch (kind) {
    case kEaseStep:
      return t < 1.0f ? 0.0f : 1.0f;
    case kEaseSmooth:
      return Pow2(t) * std::fmaf(t, -2.0f, 3.0f);
    case kEaseSmoother:
      return Pow2(t) * t * std::fmaf(t, std::fmaf(t, 6.0f, -15.0f), 10.0f);
    case kEaseQuadraticIn:
      return Pow2(t);
    case kEaseQuadraticOut:
      return 1.0f - Pow2(1.0f - t);
    case kEaseQuadraticInOut:
      // At t = 0.75, u is 1.5 and v is -0.5, so the second half gives -0.5 x (0.25 - 2) = 0.875.
      return u < 1.0f ? 0.5f * Pow2(u) : -0.5f * std::fmaf(v, v, -2.0f);
    case kEaseQuarticIn:
      return Pow4(t);
    case kEaseQuarticOut:
      return 1.0f - Pow4(1.0f - t);
    case kEaseQuarticInOut:
      return u < 1.0f ? 0.5f * Pow4(u) : -0.5f * (Pow4(v) - 2.0f);
    case kEaseOcticIn:
      return Pow8(t);
    case kEaseOcticOut:
      return 1.0f - Pow8(1.0f - t);
    case kEaseOcticInOut:
      return u < 1.0f ? 0.5f * Pow8(u) : -0.5f * (Pow8(v) - 2.0f);
    // kEaseLinear has no case of its own and lands here.
    default:
      return t;
  }
}
