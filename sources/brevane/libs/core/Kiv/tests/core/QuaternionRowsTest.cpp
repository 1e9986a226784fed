// Quaternions from rotation rows: each row is the image of its axis under the engine's rotation.
#include <gtest/gtest.h>

#include "core/Quaternion.h"

namespace {

TEST(QuaternionRows, RowsBecomeTheImagesOfTheAxes) {
  // Cases cover each branch of the extraction (trace positive, and each diagonal largest).
  const float cases[][9] = {
      {1, 0, 0, 0, 0, 1, 0, -1, 0},   // a quarter turn about x
      {1, 0, 0, 0, -1, 0, 0, 0, -1},  // half turn about x
      {-1, 0, 0, 0, 1, 0, 0, 0, -1},  // half turn about y
      {-1, 0, 0, 0, -1, 0, 0, 0, 1},  // half turn about z
      {0, 1, 0, -1, 0, 0, 0, 0, 1},   // a quarter turn about z
  };
  for (const auto& rows : cases) {
    float q[4];
    kiv::Quaternion::FromRotationRows(rows, rows + 3, rows + 6, q);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);
    const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
      float image[3];
      kiv::Quaternion::Rotate(q, axes[a], image);
      EXPECT_NEAR(image[0], rows[3 * a], 1e-5f);
      EXPECT_NEAR(image[1], rows[3 * a + 1], 1e-5f);
      EXPECT_NEAR(image[2], rows[3 * a + 2], 1e-5f);
    }
    float back[9];
    kiv::Quaternion::ToRotationRows(q, back, back + 3, back + 6);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], rows[i], 1e-5f) << "row element " << i;
  }
}

}  // namespace
