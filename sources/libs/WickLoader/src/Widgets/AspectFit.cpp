/*
 * Sizes the picture to span one side of the box, then offsets it.
 */
#include "WickLoader/Widgets/AspectFit.h"

AspectFit AspectFit::Place(Vec2 box, float a, std::int32_t fitting, std::int32_t alignment) {
  const float w = box.x, h = box.y;
  // A 200 by 100 box with aspect 1 gives 100 by 100 at (50, 0) fitted, 200 by 200 at (0, -50)
  // filled.
  const bool fullHeight = fitting == kFill ? a * h > w : a * h < w;
  AspectFit fit;
  fit.size = fullHeight ? Vec2{a * h, h} : Vec2{w, w / a};
  const float dx = (w - fit.size.x) / 2, dy = (h - fit.size.y) / 2;
  fit.offset = {dx, dy};
  if (alignment == kTopOrLeft) {
    fit.offset = fullHeight ? Vec2{0, dy} : Vec2{dx, 0};
  } else if (alignment == kBottomOrRight) {
    fit.offset = fullHeight ? Vec2{w - fit.size.x, dy} : Vec2{dx, h - fit.size.y};
  }
  return fit;
}
