#pragma once
// kiv::Matrix4: a 4x4 float matrix (16 floats) and its general inverse.
#include <array>

namespace kiv {

inline constexpr std::array<float, 16> kIdentityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // Inverts in place through the cofactors (determinant in double precision). When the determinant's
  // magnitude is at most 2^-52 the matrix is left unchanged and the answer is false.
  static bool Invert(float* matrix);
  // out = a . b for row vectors (a applied first); out may be a or b.
  static void Multiply(const float* a, const float* b, float* out);
  bool Invert() { return Invert(m); }
};

}  // namespace kiv
