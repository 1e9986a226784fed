/*
 * Multiplies and inverts 4x4 matrices stored row by row, element (row, col) at row * 4 + col. Both
 * operations build their result in a local array and copy it out last, so inputs stay intact while
 * they are still being read.
 */
#include "core/Matrix4.h"

#include <cmath>

namespace kiv {

namespace {
// a*b - c*d with one rounding for the first product.
float Minor(float a, float b, float c, float d) { return std::fma(a, b, -(c * d)); }
}  // namespace

void Matrix4::Multiply(const float* a, const float* b, float* out) {
  float r[16];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + col];
      r[row * 4 + col] = sum;
    }
  }
  for (int i = 0; i < 16; ++i) out[i] = r[i];
}

bool Matrix4::Invert(float* a) {
  // 2x2 minors of the first two rows (s) and of the last two rows (c).
  const float s0 = Minor(a[0], a[5], a[4], a[1]);
  const float s1 = Minor(a[0], a[6], a[4], a[2]);
  const float s2 = Minor(a[0], a[7], a[4], a[3]);
  const float s3 = Minor(a[1], a[6], a[5], a[2]);
  const float s4 = Minor(a[1], a[7], a[5], a[3]);
  const float s5 = Minor(a[2], a[7], a[6], a[3]);
  const float c5 = Minor(a[10], a[15], a[14], a[11]);
  const float c4 = Minor(a[9], a[15], a[13], a[11]);
  const float c3 = Minor(a[9], a[14], a[13], a[10]);
  const float c2 = Minor(a[8], a[15], a[12], a[11]);
  const float c1 = Minor(a[8], a[14], a[12], a[10]);
  const float c0 = Minor(a[8], a[13], a[12], a[9]);

  // Each s minor is multiplied by the c minor of the two columns it leaves out, so the indices add
  // up to 5: s0 uses columns 0 and 1, c5 columns 2 and 3.
  const double det = static_cast<double>(s0) * c5 - static_cast<double>(s1) * c4 + static_cast<double>(s2) * c3 +
                     static_cast<double>(s3) * c2 - static_cast<double>(s4) * c1 + static_cast<double>(s5) * c0;
  // The limit is absolute, so scale matters: diagonal (0.001, 0.001, 0.001, 1) has determinant
  // 1e-9 and inverts, while 1e-6 in place of 0.001 gives 1e-18 and is refused.
  if (std::fabs(det) <= 2.220446049250313e-16) return false;
  const float inv = static_cast<float>(1.0 / det);

  float r[16];
  r[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
  r[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
  r[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
  r[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;
  r[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
  r[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
  r[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
  r[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;
  r[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
  r[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
  r[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
  r[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;
  // For an identity matrix with a[12] = 3, c1 is -3 and the determinant 1, so r[12] becomes -3,
  // the opposite translation.
  r[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
  r[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
  r[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
  r[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;
  for (int i = 0; i < 16; ++i) a[i] = r[i];
  return true;
}

}  // namespace kiv
