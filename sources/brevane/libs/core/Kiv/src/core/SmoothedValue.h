#pragma once
// SmoothedValue: a FloatTween advanced along the octic ease-out 1 - (1 - elapsed/duration)^8, which
// moves hard at first and settles slowly: the collision cameras' pull-in, the gameplay camera's
// offsets and zoom weights, the GUI's dimming and the billboards' fades. Its straight-line step is
// FloatTween::AdvanceLinear and its set FloatTween::SetTarget.
#include <cstdint>

#include "core/FloatTween.h"

class SmoothedValue : public FloatTween {
 public:
  using FloatTween::FloatTween;

  // Advances by dt milliseconds along the octic ease-out; answers whether the value was moving.
  bool Update(std::int32_t dt);
  // Starts again from the current value toward v even when v is already the target, so a value
  // restarted every frame covers dt / duration of its remaining distance per frame.
  void Restart(float v);
};
