#pragma once
// SmoothValue: a float that moves to its target along a smooth step over a fixed duration.
#include <cstdint>

class SmoothValue {
 public:
  SmoothValue() = default;
  SmoothValue(float value, std::int32_t duration_ms) : start(value), current(value), target(value), duration(duration_ms) {}

  // Starts a move from the current value to v (at once when the duration is not positive; nothing
  // changes when v is already the target).
  void SetTarget(float v);
  // Advances by dt milliseconds; answers whether the value was moving.
  bool Update(std::int32_t dt);

  float start = 0.0f;
  float current = 0.0f;
  float target = 0.0f;
  std::int32_t duration = 0;  // milliseconds
  std::int32_t elapsed = 0;   // milliseconds
  bool running = false;
};
