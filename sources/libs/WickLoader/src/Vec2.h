#pragma once
// Two floats: a point or a size in the GUI's layout units (millimetres of the physical screen).
#include <algorithm>
#include <cmath>

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
  constexpr bool operator==(const Vec2& o) const = default;

  // Euclidean length.
  float Length() const { return std::sqrt(x * x + y * y); }
};

// Component by component.
inline Vec2 ComponentMax(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
inline Vec2 ComponentMin(Vec2 a, Vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
constexpr Vec2 ComponentProduct(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
