#include "core/SmoothValue.h"

#include "core/FloatCompare.h"

void SmoothValue::SetTarget(float v) {
  if (duration <= 0) {
    current = target = v;
    running = false;
    return;
  }
  if (kiv::NearlyEqual(target, v)) return;
  start = current;
  target = v;
  elapsed = 0;
  running = !kiv::NearlyEqual(start, v);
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
