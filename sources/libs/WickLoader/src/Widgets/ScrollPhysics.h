#pragma once
// The finger and inertia arithmetic that the scroll container and the cover flow share. Physics
// runs in fixed steps of 10 ms, whatever the frame rate: a frame runs a step for every 10 ms while
// at least 11 ms are left, and carries the rest (up to 10 ms) over to the next frame.
#include <cstdint>

#include "WickLoader/Vec2.h"

struct ScrollPhysics {
  static constexpr std::uint32_t kStepMs = 10, kStepThresholdMs = 11;
  // The velocity kept per step after release, and while a held finger rests.
  static constexpr float kReleasedDecay = 0.9f, kHeldDecay = 0.99f;
  // The share of the way back to the range's end (or to the snap target) covered per step.
  static constexpr float kPullBack = 0.1f;
  // A step's movement times this is the velocity in units a second.
  static constexpr float kStepsPerSecond = 100.0f;

  // One step of a held finger that moved by `drag` since the last one. With `resist`, past an
  // end (below 0, or above the range along the axis) the content follows at half the finger's
  // speed. A finger held still lets the velocity die away; otherwise the velocity is the step's
  // movement a second and the offset moves against it. Answers whether the content moved.
  static bool FollowFinger(Vec2 drag, bool resist, bool vertical, Vec2 range, Vec2& offset, Vec2& velocity);
  // One step after release: the offset moves by the velocity's 10 ms and the velocity keeps 0.9
  // of itself. Answers whether the offset moved.
  static bool Coast(Vec2& offset, Vec2& velocity);
  // The offset as a fraction of the range in [0, 1]; 0 for an empty range.
  static float Fraction(float offset, float range);
  // Runs `step` once per whole step of the accumulated time and keeps the rest.
  template <class Counter, class Step>
  static void Run(Counter& accumulator, std::uint32_t ms, Step step) {
    accumulator = static_cast<Counter>(accumulator + ms);
    while (accumulator >= kStepThresholdMs) {
      step();
      accumulator = static_cast<Counter>(accumulator - kStepMs);
    }
  }
};
