#pragma once
// Two floats: a point or a size in the GUI's layout units (millimetres of the physical screen).

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_value, float y_value) : x(x_value), y(y_value) {}

  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
  constexpr bool operator==(const Vec2& o) const = default;
};
