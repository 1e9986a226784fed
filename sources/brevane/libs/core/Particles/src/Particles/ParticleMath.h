#pragma once
// Small vector and quaternion helpers of the particle module.
//
// Rotating a vector by a quaternion q = (x, y, z, w) is the engine's rotation: it multiplies by the
// transpose of the usual rotation matrix R of q (R[0][1] = 2(xy - zw), R[1][0] = 2(xy + zw), ...).
// The product a * b (Hamilton) therefore rotates by a first and then by b.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ps {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3& operator+=(const Vec3& o) {
    x += o.x, y += o.y, z += o.z;
    return *this;
  }
  Vec3& operator-=(const Vec3& o) {
    x -= o.x, y -= o.y, z -= o.z;
    return *this;
  }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }
inline Vec3 Mul(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// 1/sqrt(x) by the bit trick with one Newton step.
inline float FastInvSqrt(float x) {
  std::uint32_t i;
  std::memcpy(&i, &x, 4);
  i = 0x5F3759DFu - (i >> 1);
  float y;
  std::memcpy(&y, &i, 4);
  return y * (1.5f - 0.5f * x * y * y);
}
inline Vec3 FastNormalise(const Vec3& v) { return v * FastInvSqrt(Dot(v, v)); }
// Exact normalisation; vectors shorter than 2^-23 are left as they are.
inline Vec3 Normalise(const Vec3& v) {
  const float len = Length(v);
  return len > 1.1920929e-7f ? v * (1.0f / len) : v;
}

// The usual rotation matrix R of a quaternion, row by row.
inline void QuatMatrix(const Quat& q, float r[3][3]) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  r[0][0] = 1 - 2 * (y * y + z * z);
  r[0][1] = 2 * (x * y - z * w);
  r[0][2] = 2 * (x * z + y * w);
  r[1][0] = 2 * (x * y + z * w);
  r[1][1] = 1 - 2 * (x * x + z * z);
  r[1][2] = 2 * (y * z - x * w);
  r[2][0] = 2 * (x * z - y * w);
  r[2][1] = 2 * (y * z + x * w);
  r[2][2] = 1 - 2 * (x * x + y * y);
}

// The engine's rotation: R^T v.
inline Vec3 Rotate(const Quat& q, const Vec3& v) {
  float r[3][3];
  QuatMatrix(q, r);
  return {r[0][0] * v.x + r[1][0] * v.y + r[2][0] * v.z, r[0][1] * v.x + r[1][1] * v.y + r[2][1] * v.z,
          r[0][2] * v.x + r[1][2] * v.y + r[2][2] * v.z};
}

// Hamilton product: rotating by a * b applies a, then b.
inline Quat operator*(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// An axis-angle quaternion from its sine and cosine parts: (s * axis, c).
inline Quat AxisQuat(const Vec3& axis, float s, float c) { return {axis.x * s, axis.y * s, axis.z * s, c}; }

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;
// 2^32 / 2pi as a single-precision float: radians to the 32-bit angle.
constexpr float kAngleUnitsPerRadian = 683565248.0f;

// A float converted toward zero to an unsigned 32-bit value; negative and NaN give 0, values above
// the range give the largest value.
inline std::uint32_t ToUnsignedAngle(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

}  // namespace ps
