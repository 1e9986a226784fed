#pragma once
// The one-axis arithmetic of the row, column, grid and scrolling containers. A direction is 0 for
// horizontal; every other value counts as vertical, so a value no GUI file produces still gives a
// working layout instead of one that mixes the axes.
#include <cstdint>

#include "WickLoader/Vec2.h"

inline bool IsVertical(std::int32_t direction) { return direction != 0; }

// (1, 0) for a horizontal direction, (0, 1) for a vertical one.
inline Vec2 AxisMask(std::int32_t direction) { return IsVertical(direction) ? Vec2{0, 1} : Vec2{1, 0}; }

// The component of v along the direction's axis, and a writable reference to it.
inline float Along(const Vec2& v, std::int32_t direction) { return IsVertical(direction) ? v.y : v.x; }
inline float& Along(Vec2& v, std::int32_t direction) { return IsVertical(direction) ? v.y : v.x; }

// a / b, or 0 when b is 0. Layout settings may come from files or code with a zero where a divisor
// stands (a ratio, a sum of stretch factors, a scroll range); the layout then stays finite.
inline float DivideOrZero(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
