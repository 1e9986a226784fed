/*
 * Blends from start to target by 3t^2 - 2t^3: a quarter of the time covers 0.15625.
 */
#include "core/SmoothValue.h"

bool SmoothValue::Update(std::int32_t dt) {
  if (!running) return false;
  if (Step(dt)) {
    const float t = elapsed < 0 ? 0.0f : static_cast<float>(elapsed) / static_cast<float>(duration);
    current = from + (target - from) * t * t * (3.0f - 2.0f * t);
  }
  return true;
}
