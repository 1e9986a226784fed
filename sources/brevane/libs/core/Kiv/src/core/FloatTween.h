#pragma once
// FloatTween: a float that moves from its current value to a target over a fixed duration, along a
// quadratic ease-out (Advance), a quadratic ease-in (AdvanceEaseIn), a smoothstep (AdvanceSmooth)
// or a straight line (AdvanceLinear). Progress bars, sliders, dials,
// cameras and level objects hold one and advance it by their frame time.
#include <cstdint>

class FloatTween {
 public:
  FloatTween() = default;
  FloatTween(float value, std::int32_t durationMs) : from(value), current(value), target(value), duration(durationMs) {}

  // Starts a move from the current value to v. Without a positive duration the value jumps there
  // and the tween stops; a v equal to the target (within float tolerance) changes nothing.
  void SetTarget(float v);
  // Advances by ms milliseconds along the ease-out; answers whether the tween was running.
  bool Advance(std::int32_t ms);
  // The same along a straight line.
  bool AdvanceLinear(std::int32_t ms);
  // The same along a quadratic ease-in: from + (target - from) x (elapsed / duration)^2.
  bool AdvanceEaseIn(std::int32_t ms);
  // The same along a smoothstep: t^2 x (3 - 2t) with t = elapsed / duration.
  bool AdvanceSmooth(std::int32_t ms);

  float from = 0.0f;
  float current = 0.0f;
  float target = 0.0f;
  std::int32_t duration = 0;  // milliseconds
  std::int32_t elapsed = 0;   // milliseconds
  bool running = false;

 protected:
  // Adds ms to elapsed; false (and current = target, stopped) once the duration is reached.
  bool Step(std::int32_t ms);
};
