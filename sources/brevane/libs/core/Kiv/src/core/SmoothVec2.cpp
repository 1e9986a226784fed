/*
 * Blends both components by the square of the elapsed fraction, so half the duration covers a
 * quarter of the way. SetTarget starts a move and Advance carries it on until Stop lands it
 * exactly on the target.
 */
#include "core/SmoothVec2.h"

#include "core/FloatCompare.h"

void SmoothVec2::SetTarget(float x, float y) {
  if (duration <= 0) {
    current[0] = to[0] = x;
    current[1] = to[1] = y;
    running = false;
    return;
  }
  if (kiv::NearlyEqual(to[0], x) && kiv::NearlyEqual(to[1], y)) return;
  // A retarget in mid-move starts from the value reached so far, which avoids a jump.
  from[0] = current[0];
  from[1] = current[1];
  to[0] = x;
  to[1] = y;
  elapsed = 0;
  running = !(kiv::NearlyEqual(from[0], to[0]) && kiv::NearlyEqual(from[1], to[1]));
}

void SmoothVec2::Stop() {
  current[0] = to[0];
  current[1] = to[1];
  running = false;
}

void SmoothVec2::Advance(std::int32_t ms) {
  if (!running) return;
  elapsed += ms;
  if (elapsed >= duration) {
    Stop();
    return;
  }
  if (elapsed < 0) {
    current[0] = from[0];
    current[1] = from[1];
    return;
  }
  const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
  const float d = t * t;
  for (int i = 0; i < 2; ++i) current[i] = from[i] * (1.0f - d) + to[i] * d;
}
