/*
 * Advances a tween along a steep ease-out: half the duration already covers about 0.996 of the
 * way.
 */
#include "core/SmoothedValue.h"

#include "core/EaseCurve.h"
#include "core/FloatCompare.h"

bool SmoothedValue::Update(std::int32_t dt) {
  if (!running) return false;
  if (Step(dt)) {
    const float t = elapsed < 0 ? 0.0f : static_cast<float>(elapsed) / static_cast<float>(duration);
    current = from + (target - from) * EaseCurve_Evaluate(kEaseOcticOut, t);
  }
  return true;
}

void SmoothedValue::Restart(float v) {
  from = current;
  target = v;
  elapsed = 0;
  // A value already at v stays at rest.
  running = !kiv::NearlyEqual(current, v);
}
