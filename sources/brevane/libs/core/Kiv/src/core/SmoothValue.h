#pragma once
// SmoothValue: a float that moves to its target along a smooth step over a fixed duration. It keeps
// a FloatTween's fields and target rule; only the curve differs.
#include <cstdint>

#include "core/FloatTween.h"

class SmoothValue : private FloatTween {
 public:
  SmoothValue() = default;
  SmoothValue(float value, std::int32_t durationMs) : FloatTween(value, durationMs) {}

  // Starts a move from the current value to v (at once when the duration is not positive; nothing
  // changes when v is already the target).
  using FloatTween::SetTarget;
  // Advances by dt milliseconds; answers whether the value was moving.
  bool Update(std::int32_t dt);

  using FloatTween::current;
  using FloatTween::duration;
  using FloatTween::elapsed;
  using FloatTween::from;
  using FloatTween::running;
  using FloatTween::target;
};
