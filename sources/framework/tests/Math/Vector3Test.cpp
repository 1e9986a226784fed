/*
 * Checks that a cross product may write its result over one of its operands, and that normalising
 * refuses a vanishingly short vector and leaves it unchanged.
 */
#include <gtest/gtest.h>

#include "Math/Vector3.h"

TEST(Vector3, CrossMayWriteOverItsInput) {
  float a[3] = {1, 0, 0};
  const float b[3] = {0, 1, 0};
  Vector3::Cross(a, b, a);
  EXPECT_FLOAT_EQ(a[0], 0.0f);
  EXPECT_FLOAT_EQ(a[1], 0.0f);
  EXPECT_FLOAT_EQ(a[2], 1.0f);
}

TEST(Vector3, NormaliseLeavesAVanishingVectorAlone) {
  float v[3] = {3, 0, 4};
  ASSERT_TRUE(Vector3::Normalise(v));
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  EXPECT_FLOAT_EQ(v[2], 0.8f);
  float tiny[3] = {1e-9f, 0, 0};
  EXPECT_FALSE(Vector3::Normalise(tiny));
  EXPECT_EQ(tiny[0], 1e-9f);
}
