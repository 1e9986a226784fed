#pragma once
// SmoothVector: N floats that move together to their target along a smooth step (t * t * (3 - 2t))
// over a duration in milliseconds, with SmoothValue's rules: a duration of 0 or less jumps at
// once, a target equal to the current one (every component within the relative epsilon) changes
// nothing. The level's fog colour and fog distances are such values.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

template <std::size_t N>
class SmoothVector {
 public:
  using Values = std::array<float, N>;

  SmoothVector(const Values& value, std::int32_t durationMs)
      : from(value), current(value), target(value), duration(durationMs) {}

  // Two values are equal when every component pair differs by at most 2^-23 times the larger of
  // their magnitudes and 1.
  static bool Equal(const Values& a, const Values& b) {
    for (std::size_t i = 0; i < N; ++i) {
      const float scale = std::max({std::fabs(a[i]), std::fabs(b[i]), 1.0f});
      if (std::fabs(a[i] - b[i]) > 1.1920929e-7f * scale) return false;
    }
    return true;
  }

  void SetTarget(const Values& value) {
    if (duration <= 0) {
      current = target = value;
      running = false;
      return;
    }
    if (Equal(value, target)) return;
    from = current;
    target = value;
    elapsed = 0;
    running = !Equal(from, value);
  }

  // Stops where it is, taking the target as the current value.
  void Finish() {
    current = target;
    running = false;
  }

  // Advances by dt milliseconds; answers whether it was moving.
  bool Update(std::int32_t dt) {
    if (!running) return false;
    elapsed += dt;
    if (elapsed < duration) {
      const float t = elapsed <= 0 ? 0.0f : static_cast<float>(elapsed) / static_cast<float>(duration);
      const float s = t * t * (3.0f - 2.0f * t);
      for (std::size_t i = 0; i < N; ++i) current[i] = from[i] + (target[i] - from[i]) * s;
    } else {
      Finish();
    }
    return true;
  }

  Values from;
  Values current;
  Values target;
  std::int32_t duration;
  std::int32_t elapsed = 0;
  bool running = false;
};
