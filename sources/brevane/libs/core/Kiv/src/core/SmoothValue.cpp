#include "core/SmoothValue.h"

#include <algorithm>
#include <cmath>

namespace {
// Equality within single-precision relative tolerance.
bool Near(float a, float b) {
  const float scale = std::max({std::fabs(a), std::fabs(b), 1.0f});
  return std::fabs(a - b) <= scale * 1.1920929e-7f;
}
}  // namespace

void SmoothValue::SetTarget(float v) {
  if (duration <= 0) {
    current = target = v;
    running = false;
    return;
  }
  if (Near(target, v)) return;
  start = current;
  target = v;
  elapsed = 0;
  running = !Near(start, v);
}

bool SmoothValue::Update(std::int32_t dt) {
  if (!running) return false;
  elapsed += dt;
  if (elapsed < duration) {
    const float t = elapsed < 0 ? 0.0f : static_cast<float>(elapsed) / static_cast<float>(duration);
    current = start + (target - start) * t * t * (3.0f - 2.0f * t);
  } else {
    current = target;
    running = false;
  }
  return true;
}
