#pragma once
// The rotation counterpart of SmoothedValue: it follows FloatTween's rules
// (advance only while running, jump to the target without a positive duration, ignore a target
// equal to the current one) on the octic ease-out 1 - (1 - elapsed/duration)^8.
#include <cstdint>

#include "core/FloatTween.h"

// A rotation that turns towards its target by spherical interpolation (kiv::Quaternion::Slerp).
class OrientationTween {
 public:
  // Starts a turn from the current rotation to q. Without a positive duration the rotation jumps
  // there and the tween stops; a q equal to the target in every component changes nothing.
  void SetTarget(const float q[4]);
  // Advances by ms milliseconds; answers whether the tween was running.
  bool Advance(std::int32_t ms);

  float from[4] = {0, 0, 0, 1};
  float current[4] = {0, 0, 0, 1};
  float target[4] = {0, 0, 0, 1};
  std::int32_t duration = 0;  // milliseconds
  std::int32_t elapsed = 0;   // milliseconds
  bool running = false;
};
