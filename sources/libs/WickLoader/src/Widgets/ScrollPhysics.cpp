/*
 * Turns a finger's movement into an offset and a velocity, step by step, and after release lets
 * that velocity run on and fade. The caller owns both values and passes them in by reference.
 */
#include "WickLoader/Widgets/ScrollPhysics.h"

#include <algorithm>
#include <cmath>

#include "core/FloatCompare.h"

bool ScrollPhysics::FollowFinger(Vec2 drag, bool resist, bool vertical, Vec2 range, Vec2& offset, Vec2& velocity) {
  if (resist) {
    if (offset.x < 0.0f || (!vertical && offset.x > range.x)) drag.x *= 0.5f;
    if (offset.y < 0.0f || (vertical && offset.y > range.y)) drag.y *= 0.5f;
  }
  if (std::fabs(drag.x) <= kiv::kFloatEpsilon && std::fabs(drag.y) <= kiv::kFloatEpsilon) {
    // Ten resting steps still leave about 0.90 of the velocity (0.99 to the power of 10), so a
    // short pause before release does not stop the glide.
    velocity = velocity * kHeldDecay;
    return false;
  }
  velocity = drag * kStepsPerSecond;
  offset = offset - drag;
  return true;
}

bool ScrollPhysics::Coast(Vec2& offset, Vec2& velocity) {
  const Vec2 s = velocity * (1.0f / kStepsPerSecond);
  offset = offset - s;
  velocity = velocity * kReleasedDecay;
  return s.x != 0.0f || s.y != 0.0f;
}

float ScrollPhysics::Fraction(float offset, float range) {
  return std::fabs(range) <= kiv::kFloatEpsilon ? 0.0f : std::clamp(offset / range, 0.0f, 1.0f);
}
