#pragma once
// Placing a picture of a given aspect (width / height) in a rectangle, as the movie and texture
// widgets do: fitted inside it or filling it, then centred or pushed to one side along the axis
// that has room (or overflows).
#include <cstdint>

#include "WickLoader/Vec2.h"

struct AspectFit {
  static constexpr std::int32_t kFit = 0, kFill = 1;
  static constexpr std::int32_t kCenter = 0, kTopOrLeft = 1, kBottomOrRight = 2;

  // The picture's size and its offset from the rectangle's corner.
  Vec2 size;
  Vec2 offset;

  static AspectFit Place(Vec2 box, float aspect, std::int32_t fitting, std::int32_t alignment);
};
