#include "Math/Aabb.h"

#include <gtest/gtest.h>

namespace {

void ExpectBox(const Aabb& box, const Aabb& expected) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(box.min[i], expected.min[i]) << "min " << i;
    EXPECT_FLOAT_EQ(box.max[i], expected.max[i]) << "max " << i;
  }
}

TEST(AabbTest, MergeGrowsToContainBothBoxes) {
  Aabb box(0, 0, 0, 1, 1, 1);
  box.Merge(Aabb(-2, 0.5f, 0.25f, 0.5f, 3, 0.75f));
  ExpectBox(box, Aabb(-2, 0, 0, 1, 3, 1));
  // A box inside leaves it unchanged.
  box.Merge(Aabb(0, 1, 0.5f, 0.5f, 2, 0.5f));
  ExpectBox(box, Aabb(-2, 0, 0, 1, 3, 1));
}

TEST(AabbTest, CentreIsTheMidpoint) {
  float c[3];
  Aabb(0, -4, 2, 0.2f, 4, 6).Centre(c);
  EXPECT_FLOAT_EQ(c[0], 0.1f);
  EXPECT_FLOAT_EQ(c[1], 0);
  EXPECT_FLOAT_EQ(c[2], 4);
}

TEST(AabbTest, TransformMovesCentreAndWidensByAbsoluteMatrix) {
  // A quarter turn about z (x -> y, y -> -x) with scale 2 on z and a translation.
  const float m[16] = {0,  1,  0,  0,  //
                       -1, 0,  0,  0,  //
                       0,  0,  2,  0,  //
                       10, 20, 30, 1};
  const Aabb box(0, 0, 0, 2, 4, 1);  // centre (1, 2, 0.5), half (1, 2, 0.5)
  // centre . M + t = (-2, 1, 1) + (10, 20, 30); half extents (2, 1, 1).
  ExpectBox(Aabb::Transform(m, box), Aabb(6, 20, 30, 10, 22, 32));
}

TEST(AabbTest, UnitIsTheDefaultRecordBox) { ExpectBox(Aabb::Unit(), Aabb(-1, -1, -1, 1, 1, 1)); }

}  // namespace
