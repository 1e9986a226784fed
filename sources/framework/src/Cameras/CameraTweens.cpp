/*
 * Turns a rotation towards a target over a set time: SetTarget fixes the two ends and Advance
 * moves current between them. The duration has to be set before SetTarget, or the rotation jumps.
 */
#include "Cameras/CameraTweens.h"

#include <algorithm>
#include <limits>

#include "core/EaseCurve.h"
#include "core/FloatCompare.h"
#include "core/Quaternion.h"

void OrientationTween::SetTarget(const float q[4]) {
  if (duration <= 0) {
    std::copy(q, q + 4, current);
    std::copy(q, q + 4, target);
    running = false;
    return;
  }
  bool same = true;
  for (int i = 0; i < 4; ++i) same = same && kiv::NearlyEqual(q[i], target[i]);
  // Leaves elapsed alone, so passing the same target every frame does not restart the turn.
  if (same) return;
  std::copy(current, current + 4, from);
  std::copy(q, q + 4, target);
  elapsed = 0;
  bool moves = false;
  for (int i = 0; i < 4; ++i) moves = moves || !kiv::NearlyEqual(from[i], target[i]);
  running = moves;
}

bool OrientationTween::Advance(std::int32_t ms) {
  if (!running) return false;
  // A long frame saturates instead of wrapping round to a negative time.
  const std::int64_t sum = static_cast<std::int64_t>(elapsed) + ms;
  elapsed = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
  if (elapsed >= duration) {
    std::copy(target, target + 4, current);
    running = false;
  } else if (elapsed < 0) {
    // A negative ms can take the time below zero; the rotation then waits at its start.
    std::copy(from, from + 4, current);
  } else {
    // Halfway through, the weight is already 1 - 0.5^8, about 0.996.
    const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
    kiv::Quaternion::Slerp(from, target, EaseCurve_Evaluate(kEaseOcticOut, t), current);
  }
  return true;
}
