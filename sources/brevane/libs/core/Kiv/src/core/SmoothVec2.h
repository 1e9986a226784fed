#pragma once
// SmoothVec2: a two-component value that moves to its target with a quadratic ease-in over a
// duration in milliseconds. A target within float tolerance of the current target changes nothing;
// a duration of 0 or less places the value on its target at once.
#include <cstdint>

class SmoothVec2 {
 public:
  SmoothVec2() = default;
  SmoothVec2(float x, float y, std::int32_t durationMs) : duration(durationMs) {
    from[0] = current[0] = to[0] = x;
    from[1] = current[1] = to[1] = y;
  }

  void SetTarget(float x, float y);
  // Places the value on its target and stops.
  void Stop();
  void Advance(std::int32_t ms);

  float from[2] = {0, 0};
  float current[2] = {0, 0};
  float to[2] = {0, 0};
  std::int32_t duration = 0;
  std::int32_t elapsed = 0;
  bool running = false;
};
