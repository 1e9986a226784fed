/*
 * Runs a timed move in which SetTarget records the start and the end, Step keeps the time, and the
 * Advance variants differ only in how they shape the elapsed fraction. When Step reports the end
 * it has already set current, so the curve is skipped.
 */
#include "core/FloatTween.h"

#include <limits>

#include "core/FloatCompare.h"

void FloatTween::SetTarget(float v) {
  if (duration <= 0) {
    current = target = v;
    running = false;
    return;
  }
  // Setting the same target again on each frame therefore does not restart the move.
  if (kiv::NearlyEqual(target, v)) return;
  // A new target in mid-move starts from the value reached so far, so there is no jump.
  from = current;
  target = v;
  elapsed = 0;
  running = !kiv::NearlyEqual(from, v);
}

bool FloatTween::Step(std::int32_t ms) {
  // A long frame saturates instead of wrapping the counter round to a negative time.
  const std::int64_t sum = static_cast<std::int64_t>(elapsed) + ms;
  elapsed = sum > std::numeric_limits<std::int32_t>::max()   ? std::numeric_limits<std::int32_t>::max()
            : sum < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                             : static_cast<std::int32_t>(sum);
  if (elapsed < duration) return true;
  // Taking the target itself makes the move end exactly, without rounding from the curve.
  current = target;
  running = false;
  return false;
}

bool FloatTween::Advance(std::int32_t ms) {
  if (!running) return false;
  if (Step(ms)) {
    if (elapsed < 0) {
      current = from;
    } else {
      // From 0 to 10 over 200 ms, at 50 ms g is 0.75 and current becomes 10 x (1 - 0.5625) =
      // 4.375.
      const float g = 1.0f - static_cast<float>(elapsed) / static_cast<float>(duration);
      current = from + (target - from) * (1.0f - g * g);
    }
  }
  // The call that reaches the target still answers true; the next one answers false.
  return true;
}

bool FloatTween::AdvanceLinear(std::int32_t ms) {
  if (!running) return false;
  if (Step(ms)) {
    current =
        elapsed < 0 ? from : from + (target - from) * (static_cast<float>(elapsed) / static_cast<float>(duration));
  }
  return true;
}

bool FloatTween::AdvanceEaseIn(std::int32_t ms) {
  if (!running) return false;
  if (Step(ms)) {
    const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
    current = elapsed < 0 ? from : from + (target - from) * (t * t);
  }
  return true;
}

bool FloatTween::AdvanceSmooth(std::int32_t ms) {
  if (!running) return false;
  if (Step(ms)) {
    const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
    current = elapsed < 0 ? from : from + (target - from) * (t * t * (3.0f - 2.0f * t));
  }
  return true;
}
