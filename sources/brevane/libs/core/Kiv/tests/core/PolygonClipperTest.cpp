// Sutherland-Hodgman clipping and the nested clip-region stack.
#include <gtest/gtest.h>

#include <vector>

#include "core/PolygonClipper.h"

namespace {

using kiv::ClipPoint;

// The square [0, 10] x [0, 10], counter-clockwise in a y-up frame: its interior is on the left.
const std::vector<ClipPoint> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

std::vector<float> OutputOf(const kiv::PolygonClipper& c, std::uint32_t stride) {
  return std::vector<float>(c.Output(), c.Output() + c.OutputCount() * stride);
}

class PolygonClipperTest : public ::testing::Test {
 protected:
  void SetUp() override { clipper_.SetPlanes(kSquare.data(), 4, true); }
  kiv::PolygonClipper clipper_;
};

TEST_F(PolygonClipperTest, EdgesFromPointsWithAndWithoutClosing) {
  EXPECT_EQ(clipper_.EdgeCount(), 4u);
  EXPECT_EQ(clipper_.Edges()[3].start.x, 0);
  EXPECT_EQ(clipper_.Edges()[3].start.y, 10);
  EXPECT_EQ(clipper_.Edges()[3].end.y, 0);
  kiv::PolygonClipper open;
  open.SetPlanes(kSquare.data(), 4, false);
  EXPECT_EQ(open.EdgeCount(), 3u);
  open.SetPlanes(kSquare.data(), 1, true);
  EXPECT_EQ(open.EdgeCount(), 1u);  // a point: one degenerate edge
}

TEST_F(PolygonClipperTest, TriangleInsideComesBackUnchanged) {
  const std::vector<float> tri = {2, 2, 8, 2, 5, 8};
  clipper_.ClipPolygon(tri.data(), 3, 2);
  EXPECT_EQ(clipper_.OutputCount(), 3);
  EXPECT_EQ(clipper_.IntersectionCount(), 0);
  // The same polygon: each of the four passes starts its output at the second vertex, so the
  // result is the input rotated by four (one) places.
  EXPECT_EQ(OutputOf(clipper_, 2), (std::vector<float>{8, 2, 5, 8, 2, 2}));
}

TEST_F(PolygonClipperTest, TriangleOutsideLeavesNothing) {
  const std::vector<float> tri = {20, 2, 28, 2, 25, 8};
  clipper_.ClipPolygon(tri.data(), 3, 2);
  EXPECT_EQ(clipper_.OutputCount(), 0);
}

TEST_F(PolygonClipperTest, CrossingOneSideInterpolatesEveryComponent) {
  // x, y, then an RGBA colour. The right vertex pokes 10 units past x = 10.
  const std::vector<float> tri = {
      2,  2, 1, 0, 0, 1,  //
      20, 5, 0, 1, 0, 0,  //
      2,  8, 0, 0, 1, 1,  //
  };
  clipper_.ClipPolygon(tri.data(), 3, 6);
  ASSERT_EQ(clipper_.OutputCount(), 4);
  EXPECT_EQ(clipper_.IntersectionCount(), 2);
  const std::vector<float> out = OutputOf(clipper_, 6);
  // Against the right edge (x = 10): (2,2)-(20,5) crosses at t = 8/18, (20,5)-(2,8) at t = 10/18.
  const float t1 = 8.0f / 18.0f, t2 = 10.0f / 18.0f;
  const std::vector<float> expected = {
      2, 2, 1, 0, 0, 1, 10, 2 + 3 * t1, 1 - t1, t1, 0, 1 - t1, 10, 5 + 3 * t2, 0, 1 - t2, t2, t2, 2, 8, 0, 0, 1, 1,
  };
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-5f) << i;
}

TEST_F(PolygonClipperTest, VertexOnOrNearAnEdgeCountsAsOutside) {
  // The test value is the cross product, so against the bottom edge (length 10) "within 0.1" means
  // closer than 0.01 to the line.
  for (float y : {0.0f, 0.005f}) {
    // The first vertex lies on (or next to) the bottom edge: it is cut off and two crossings take
    // its place at the edge.
    const std::vector<float> tri = {5, y, 7, 5, 3, 5};
    clipper_.ClipPolygon(tri.data(), 3, 2);
    EXPECT_EQ(clipper_.OutputCount(), 4) << y;
    EXPECT_EQ(clipper_.IntersectionCount(), 2) << y;
  }
  const std::vector<float> inside = {5, 0.2f, 7, 5, 3, 5};
  clipper_.ClipPolygon(inside.data(), 3, 2);
  EXPECT_EQ(clipper_.OutputCount(), 3);
}

TEST_F(PolygonClipperTest, OutlineOfTwoPointsClipsEverything) {
  clipper_.SetPlanes(kSquare.data(), 2, true);
  const std::vector<float> tri = {2, 2, 8, 2, 5, 8};
  clipper_.ClipPolygon(tri.data(), 3, 2);
  EXPECT_EQ(clipper_.OutputCount(), 0);
}

TEST_F(PolygonClipperTest, ConcavePolygonGainingManyVerticesStaysInItsBuffers) {
  // A concave polygon crossing the top edge (y = 10) many times: one clip edge adds a vertex per
  // tooth, far more than the count + 2 x edges the buffers start with. A fresh clipper's buffers
  // are exactly that size, so an overrun is a heap-buffer-overflow under AddressSanitizer.
  kiv::PolygonClipper fresh;
  fresh.SetPlanes(kSquare.data(), 4, true);
  // Base at y = 1, then a zigzag whose 40 tips reach y = 15: the top edge cuts every tip, and each
  // lone vertex above it gives way to two crossings.
  std::vector<float> comb = {0.5f, 1, 9.5f, 1, 9.5f, 5};
  const int teeth = 40;
  for (int i = teeth - 1; i >= 0; --i) {
    const float left = 0.5f + 9.0f * i / teeth, middle = 0.5f + 9.0f * (i + 0.5f) / teeth;
    comb.insert(comb.end(), {middle, 15, left, 5});
  }
  const std::uint32_t count = static_cast<std::uint32_t>(comb.size() / 2);
  fresh.ClipPolygon(comb.data(), count, 2);
  EXPECT_GT(fresh.OutputCount(), static_cast<std::int32_t>(count + 2 * fresh.EdgeCount()));
  for (std::int32_t i = 0; i < fresh.OutputCount(); ++i) {
    EXPECT_GT(fresh.Output()[2 * i + 1], 0.0f);
    EXPECT_LE(fresh.Output()[2 * i + 1], 10.0f + 1e-4f);
  }
}

// Clip-region stack.
TEST(ClipRegionStack, PushWithoutClippingStoresPointsReversed) {
  kiv::ClipRegionStack stack;
  kiv::PolygonClipper clipper;
  // Empty stack, with a clipper: nothing below, so no clipping.
  kiv::PolygonClipper::Clip(stack, kSquare.data(), 4, &clipper, 1);
  ASSERT_EQ(stack.depth, 1u);
  const auto& first = stack.regions[0];
  ASSERT_EQ(first.outline.size(), 4u);
  EXPECT_EQ(first.outline[0].x, 0);
  EXPECT_EQ(first.outline[0].y, 10);
  EXPECT_EQ(first.outline[3].x, 0);
  EXPECT_EQ(first.outline[3].y, 0);
  EXPECT_TRUE(first.rectangle);
  EXPECT_EQ(first.closed, 1);

  // No clipper: stored reversed as given, even over a region.
  const std::vector<ClipPoint> far = {{50, 50}, {60, 50}, {60, 60}, {50, 60}};
  kiv::PolygonClipper::Clip(stack, far.data(), 4, nullptr, 0);
  ASSERT_EQ(stack.depth, 2u);
  EXPECT_EQ(stack.regions[1].outline.size(), 4u);
  EXPECT_EQ(stack.regions[1].outline[0].x, 50);
  EXPECT_EQ(stack.regions[1].outline[0].y, 60);
}

TEST(ClipRegionStack, NestedRegionsIntersect) {
  kiv::ClipRegionStack stack;
  kiv::PolygonClipper clipper;
  // The stored outline of the base region must have its interior on the left, so push the square
  // clockwise (it is stored reversed).
  const std::vector<ClipPoint> clockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  kiv::PolygonClipper::Clip(stack, clockwise.data(), 4, &clipper, 1);

  // An overlapping rectangle: their overlap [5, 10] x [5, 10], in reverse order of the clip result.
  const std::vector<ClipPoint> overlap = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
  kiv::PolygonClipper::Clip(stack, overlap.data(), 4, &clipper, 1);
  ASSERT_EQ(stack.depth, 2u);
  const auto& top = *stack.Top();
  ASSERT_EQ(top.outline.size(), 4u);
  EXPECT_TRUE(top.rectangle);
  ASSERT_EQ(clipper.OutputCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(top.outline[i].x, clipper.Output()[2 * (3 - i)]);
    EXPECT_FLOAT_EQ(top.outline[i].y, clipper.Output()[2 * (3 - i) + 1]);
    EXPECT_GE(top.outline[i].x, 5.0f);
    EXPECT_LE(top.outline[i].x, 10.0f);
    EXPECT_GE(top.outline[i].y, 5.0f);
    EXPECT_LE(top.outline[i].y, 10.0f);
  }

  // A rectangle outside the top region: an empty outline, and then no clipping above it.
  const std::vector<ClipPoint> outside = {{30, 30}, {40, 30}, {40, 40}, {30, 40}};
  kiv::PolygonClipper::Clip(stack, outside.data(), 4, &clipper, 1);
  EXPECT_TRUE(stack.Top()->outline.empty());
  EXPECT_FALSE(stack.Top()->rectangle);
  kiv::PolygonClipper::Clip(stack, outside.data(), 4, &clipper, 1);
  EXPECT_EQ(stack.Top()->outline.size(), 4u);
  EXPECT_EQ(stack.Top()->outline[0].x, 30);
  EXPECT_EQ(stack.Top()->outline[0].y, 40);
}

TEST(ClipRegionStack, PopEmptiesTheEntryAndKeepsItForReuse) {
  kiv::ClipRegionStack stack;
  kiv::PolygonClipper::Clip(stack, kSquare.data(), 4, nullptr, 1);
  kiv::PolygonClipper::Clip(stack, kSquare.data(), 4, nullptr, 1);
  stack.Pop();
  EXPECT_EQ(stack.depth, 1u);
  EXPECT_EQ(stack.regions.size(), 2u);
  EXPECT_TRUE(stack.regions[1].outline.empty());
  EXPECT_FALSE(stack.regions[1].rectangle);
  const std::vector<ClipPoint> tri = {{0, 0}, {5, 0}, {0, 5}};
  kiv::PolygonClipper::Clip(stack, tri.data(), 3, nullptr, 0);
  EXPECT_EQ(stack.regions.size(), 2u);
  EXPECT_EQ(stack.Top()->outline.size(), 3u);
  EXPECT_FALSE(stack.Top()->rectangle);
  stack.Pop();
  stack.Pop();
  stack.Pop();  // popping an empty stack does nothing
  EXPECT_EQ(stack.depth, 0u);
  EXPECT_EQ(stack.Top(), nullptr);
}

TEST(ClipRegionStack, AxisAlignedRectangleTest) {
  using P = std::vector<ClipPoint>;
  EXPECT_TRUE(kiv::IsAxisAlignedRectangle(P{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));              // first side vertical
  EXPECT_TRUE(kiv::IsAxisAlignedRectangle(P{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));              // first side horizontal
  EXPECT_TRUE(kiv::IsAxisAlignedRectangle(P{{0, 0}, {0.5f, 10}, {10, 10.5f}, {10.5f, 0.5f}}));  // within one unit
  EXPECT_FALSE(kiv::IsAxisAlignedRectangle(P{{0, 0}, {10, 0.5f}, {10, 10}, {0, 10}}));  // horizontal needs exact y
  EXPECT_FALSE(kiv::IsAxisAlignedRectangle(P{{0, 0}, {5, 5}, {10, 0}, {5, -5}}));       // a diamond
  EXPECT_FALSE(kiv::IsAxisAlignedRectangle(P{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_FALSE(kiv::IsAxisAlignedRectangle(P{}));
}

}  // namespace
