// Trails and the trail pool: adding segments (ignored, merged, appended, alpha, widening), the
// fade, narrowing, colour-in and 50-unit cut rules of the update, the ring's capacity, the quads a
// trail gives the painter, and the pool's slots with release fade times.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "Trails/Trail.h"
#include "Trails/TrailPool.h"
#include "scene/Camera.h"

namespace {

// Adds a segment across y (A at y - 1, B at y + 1) at x.
void Step(Trail& trail, float x, float alpha = 1.0f, float y = 0.0f) {
  const float a[3] = {x, y - 1.0f, 0.0f}, b[3] = {x, y + 1.0f, 0.0f};
  trail.AddSegment(a, b, alpha);
}

TEST(TrailTest, SegmentsAreIgnoredMergedOrAppended) {
  Trail trail;
  Step(trail, 0.0f);
  ASSERT_EQ(trail.points.size(), 1u);
  EXPECT_EQ(trail.points[0].segLen, 0.0f);
  Step(trail, 0.0f);  // the same two positions: ignored
  EXPECT_EQ(trail.points.size(), 1u);
  // The ends moving against each other: ignored.
  const float a[3] = {0.0f, -0.5f, 0.0f}, b[3] = {0.0f, 0.5f, 0.0f};
  trail.AddSegment(a, b, 1.0f);
  EXPECT_EQ(trail.points.size(), 1u);

  trail.points[0].age = 40;
  Step(trail, 0.05f);  // moved less than 0.1 from a point of segLen <= 0.1: replaces it
  ASSERT_EQ(trail.points.size(), 1u);
  EXPECT_FLOAT_EQ(trail.points[0].centre[0], 0.05f);
  EXPECT_FLOAT_EQ(trail.points[0].segLen, 0.05f);
  EXPECT_EQ(trail.points[0].age, 40u);
  EXPECT_NEAR(trail.totalLength, 0.05f, 1e-6f);

  Step(trail, 1.05f);  // a real step
  Step(trail, 1.1f);   // short, but the newest point's segLen is 1: kept
  ASSERT_EQ(trail.points.size(), 3u);
  EXPECT_FLOAT_EQ(trail.points[1].segLen, 1.0f);
  EXPECT_EQ(trail.points[1].age, 0u);
  EXPECT_NEAR(trail.totalLength, 1.1f, 1e-5f);
  EXPECT_FLOAT_EQ(trail.points[2].rawA[1], -1.0f);
  EXPECT_FLOAT_EQ(trail.points[2].edgeB[1], 1.0f);
}

TEST(TrailTest, NewPointsTakeTheEdgeColoursWithTheGivenAlpha) {
  Trail trail;
  trail.colour1 = 0xFF0000FFu;  // opaque red
  trail.colour2 = 0x80FF0000u;  // half-transparent blue
  const struct {
    float alpha;
    std::uint32_t a, b;
  } cases[] = {{1.0f, 0xFF0000FFu, 0xFFFF0000u},
               {0.5f, 0x7F0000FFu, 0x7FFF0000u},
               {0.0f, 0x000000FFu, 0x00FF0000u},
               {3.0f, 0xFF0000FFu, 0xFFFF0000u},
               {-1.0f, 0x000000FFu, 0x00FF0000u}};
  float x = 0.0f;
  for (const auto& c : cases) {
    Step(trail, x += 1.0f, c.alpha);
    EXPECT_EQ(trail.points.back().colourA, c.a) << c.alpha;
    EXPECT_EQ(trail.points.back().colourB, c.b) << c.alpha;
  }
}

TEST(TrailTest, WideningInAndNarrowingOut) {
  Trail trail;
  trail.widenInMs = 100;
  trail.fadeOutMs = 100000;
  Step(trail, 0.0f);
  Step(trail, 2.0f);                                // a trail without length does not update
  EXPECT_FLOAT_EQ(trail.points[0].edgeA[1], 0.0f);  // starts at the centre
  trail.Update(50);
  EXPECT_FLOAT_EQ(trail.points[0].edgeA[1], -0.5f);
  EXPECT_FLOAT_EQ(trail.points[0].edgeB[1], 0.5f);
  trail.Update(50);
  EXPECT_FLOAT_EQ(trail.points[0].edgeA[1], -1.0f);

  Trail narrowing;
  narrowing.narrowDelayMs = 50;
  narrowing.narrowMs = 100;
  narrowing.fadeOutMs = 100000;
  Step(narrowing, 0.0f);
  Step(narrowing, 1.0f);
  narrowing.Update(100);  // t = (100 - 50) / 100
  EXPECT_FLOAT_EQ(narrowing.points[1].edgeA[1], -0.5f);
  EXPECT_FLOAT_EQ(narrowing.points[0].edgeB[1], 0.5f);
  Step(narrowing, 2.0f);
  narrowing.Update(50);  // the two older points are fully narrowed: cut there
  ASSERT_EQ(narrowing.points.size(), 1u);
  EXPECT_FLOAT_EQ(narrowing.points[0].centre[0], 2.0f);
}

TEST(TrailTest, DefaultsFadeToTransparentBlackAndCutWhenTheFadeIsComplete) {
  Trail trail;
  for (float x : {0.0f, 1.0f, 2.0f}) Step(trail, x);
  trail.Update(500);
  for (const TrailPoint& p : trail.points) {
    EXPECT_EQ(p.colourA, 0x7F7F7F7Fu);  // halfway to 0 (truncated)
    EXPECT_EQ(p.fadeTime, 500u);
  }
  EXPECT_EQ(trail.timer, 500u);
  EXPECT_NEAR(trail.totalLength, 1.5f, 1e-5f);  // shrinks by 1 unit per second
  Step(trail, 3.0f);
  trail.Update(499);
  EXPECT_EQ(trail.points.size(), 4u);
  trail.Update(1);  // the older three reach a fade of 1: cut at the newest of them
  ASSERT_EQ(trail.points.size(), 1u);
  EXPECT_FLOAT_EQ(trail.points[0].centre[0], 3.0f);
}

TEST(TrailTest, PointsBeyondFiftyUnitsAreCut) {
  Trail trail;
  trail.fadeOutMs = 100000;
  for (int i = 0; i <= 7; ++i) Step(trail, 10.0f * static_cast<float>(i));  // 0, 10, ... 70
  EXPECT_FLOAT_EQ(trail.totalLength, 70.0f);
  trail.Update(1);
  // From the newest: 10, 20, 30, 40, 50 units; the point at x = 20 takes it past 50.
  ASSERT_EQ(trail.points.size(), 5u);
  EXPECT_FLOAT_EQ(trail.points[0].centre[0], 30.0f);
  EXPECT_NEAR(trail.totalLength, 50.0f - 0.001f, 1e-4f);
}

TEST(TrailTest, FadingByDistanceAndColouringIn) {
  Trail byDistance;
  byDistance.fadeOutByDistance = 1;
  byDistance.fadeOutStartDist = 1.0f;
  byDistance.fadeOutDist = 2.0f;
  for (float x : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}) Step(byDistance, x);
  byDistance.Update(1);
  // Distances 1, 2, 3 from the newest: fades 0, 0.5, then 1 cuts there.
  ASSERT_EQ(byDistance.points.size(), 2u);
  EXPECT_EQ(byDistance.points[1].colourA, 0xFFFFFFFFu);
  EXPECT_EQ(byDistance.points[0].colourA, 0x7F7F7F7Fu);
  EXPECT_EQ(byDistance.points[0].fadeTime, 0u);
  byDistance.fadeOutDist = 0.0f;  // no room to fade: cut at the first point that fades
  byDistance.Update(1);
  EXPECT_TRUE(byDistance.points.empty());

  Trail colouring;
  colouring.fadeOutStartDist = 100.0f;  // never fades out
  colouring.endColour = 0xFF000000u;    // opaque black
  colouring.colourInStart = 0.5f;
  colouring.colourInEnd = 5.0f;
  colouring.colourInMs = 200;
  for (float x : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}) Step(colouring, x, 0.0f);
  colouring.Update(50);
  // Newest (distance 1, inside the colour-in range): a quarter of the way from black to white.
  EXPECT_EQ(colouring.points[7].colourA, 0xFE3F3F3Fu);
  // Distance 5 and beyond: halfway between its own colour (white, alpha 0) and colour1.
  EXPECT_EQ(colouring.points[3].colourA, 0x7FFEFEFEu);
  colouring.colourInByDistance = 1;
  colouring.Update(50);
  EXPECT_EQ(colouring.points[7].colourA, 0xFE191919u);  // (1 - 0.5) / 5 = 0.1 of the way
}

TEST(TrailTest, TheRingKeepsTheNewest1024PointsAndTheirLength) {
  Trail trail;
  for (int i = 0; i < 1100; ++i) Step(trail, 0.2f * static_cast<float>(i));
  ASSERT_EQ(trail.points.size(), 1024u);
  EXPECT_FLOAT_EQ(trail.points[0].centre[0], 0.2f * 76.0f);
  EXPECT_FLOAT_EQ(trail.points.back().centre[0], 0.2f * 1099.0f);
  // The dropped points took their lengths with them: 1024 steps of 0.2 are kept, not 1099.
  double kept = 0.0;
  for (const TrailPoint& p : trail.points) kept += p.segLen;
  EXPECT_NEAR(kept, 204.8, 0.01);
  EXPECT_NEAR(trail.totalLength, kept, 0.01);
  trail.Reset();
  EXPECT_TRUE(trail.points.empty());
}

TEST(TrailTest, MixScalesAndAddsChannelByChannel) {
  EXPECT_EQ(TrailMix(0xFFFFFFFFu, 0u, 0.5f), 0x7F7F7F7Fu);
  EXPECT_EQ(TrailMix(0x80808080u, 0x80808080u, 0.5f), 0x80808080u);
  EXPECT_EQ(TrailMix(0x00FF0010u, 0xFF00FF20u, 0.25f), 0x3FBF3F14u);
  EXPECT_EQ(TrailMix(0x10101010u, 0xF0F0F0F0u, 2.0f), 0xFFFFFFFFu);  // clamped, never wrapped
}

class TrailPoolTest : public testing::Test {
 protected:
  std::unique_ptr<TrailPool> pool_ = std::make_unique<TrailPool>();
};

TEST_F(TrailPoolTest, SlotsAreTakenInOrderAndAFullPoolAnswersNone) {
  EXPECT_EQ(TrailPool::Instance(), pool_.get());
  std::vector<Trail*> taken;
  for (std::uint32_t i = 0; i < TrailPool::kTrailCount; ++i) taken.push_back(pool_->Acquire());
  EXPECT_EQ(taken[0], &pool_->Slot(0));
  EXPECT_EQ(taken[255], &pool_->Slot(255));
  EXPECT_EQ(pool_->Acquire(), nullptr);

  // A trail given back at once frees its slot; the lowest free slot comes next, emptied, with the
  // parameters its owner left.
  taken[7]->colour1 = 0xFF00FF00u;
  Step(*taken[7], 0.0f);
  taken[7]->timer = 99;
  pool_->Release(taken[7], 0.0f);
  pool_->Release(taken[9], -3.0f);
  EXPECT_FALSE(pool_->InUse(7));
  Trail* again = pool_->Acquire();
  EXPECT_EQ(again, taken[7]);
  EXPECT_TRUE(again->points.empty());
  EXPECT_EQ(again->totalLength, 0.0f);
  EXPECT_EQ(again->timer, 0u);
  EXPECT_EQ(again->colour1, 0xFF00FF00u);
  EXPECT_EQ(pool_->Acquire(), taken[9]);

  Trail foreign;
  pool_->Release(&foreign, 0.0f);
  pool_->Release(nullptr, 0.0f);
  EXPECT_EQ(pool_->Acquire(), nullptr);
  pool_.reset();
  EXPECT_EQ(TrailPool::Instance(), nullptr);
}

TEST_F(TrailPoolTest, AReleaseWithAFadeTimeKeepsTheTrailUntilItRunsOut) {
  Trail* first = pool_->Acquire();
  Trail* second = pool_->Acquire();
  first->fadeOutMs = 100000;
  for (float x : {0.0f, 1.0f, 2.0f}) Step(*first, x);
  pool_->Release(first, 500.0f);
  for (int i = 0; i < 4; ++i) pool_->Update(100);
  EXPECT_TRUE(pool_->InUse(0));
  EXPECT_EQ(first->timer, 400u);  // still updated while it fades
  EXPECT_EQ(first->points.size(), 3u);
  pool_->Update(100);
  EXPECT_FALSE(pool_->InUse(0));
  EXPECT_TRUE(first->points.empty());
  EXPECT_TRUE(pool_->InUse(1));
  EXPECT_EQ(pool_->Acquire(), first);
  (void)second;
}

TEST_F(TrailPoolTest, QuadsRunFromTheOldestPointWithTextureCoordinatesAlongTheLength) {
  kiv::scene::Camera camera;
  const float eye[3] = {1, 0, 10}, down[4] = {0.7071068f, 0, 0, 0.7071068f};
  camera.SetTransform(eye, down);
  Trail* trail = pool_->Acquire();
  trail->colour1 = 0xFF0000FFu;  // red (bytes R, G, B, A)
  trail->colour2 = 0xFFFF0000u;  // blue
  Step(*trail, 0.0f);
  Step(*trail, 1.0f);
  pool_->Render(0, &camera);
  EXPECT_EQ(pool_->Scratch().size(), 1u);  // two points: nothing built
  Step(*trail, 3.0f);
  pool_->Render(0, &camera);
  const auto& v = pool_->Scratch();
  ASSERT_EQ(v.size(), 8u);
  const struct {
    float x, y, u, v;
    std::uint32_t colour;  // as the painter takes it, 0xAARRGGBB
  } expected[] = {{0, -1, 0, 0, 0xFFFF0000u},          {0, 1, 0, 1, 0xFF0000FFu},           {1, 1, 0, 1, 0xFF0000FFu},
                  {1, -1, 0, 0, 0xFFFF0000u},          {1, -1, 0, 0, 0xFFFF0000u},          {1, 1, 0, 1, 0xFF0000FFu},
                  {3, 1, 1.0f / 3.0f, 1, 0xFF0000FFu}, {3, -1, 1.0f / 3.0f, 0, 0xFFFF0000u}};
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(v[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(v[i].y, expected[i].y);
    EXPECT_FLOAT_EQ(v[i].u, expected[i].u);
    EXPECT_FLOAT_EQ(v[i].v, expected[i].v);
    EXPECT_EQ(v[i].colour, expected[i].colour);
    EXPECT_EQ(v[i].flags, 3);
  }
}

}  // namespace
