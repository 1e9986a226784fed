// The trail pool drawing through its painter and the OpenGL ES driver: a trail of three points is
// one geometry of 8 vertices and shows as a strip in its colours; a trail of two points, a trail
// out of reach of the camera or another layer draws nothing.
#include <cstdint>

#include <gtest/gtest.h>

#include "Trails/TrailPool.h"
#include "testkit/GlDriverTest.h"
#include "testkit/PixelCamera.h"
#include "video/GLES20/GLES20Geometry.h"

namespace {

class GlTrailPool : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    pool_ = std::make_unique<TrailPool>();
    // The painter's own material: the project's "_primitive" technique, plain colours.
    pool_->GetPainter().Begin();
    material_ = pool_->GetPainter().Materials().front();
  }
  void TearDown() override {
    pool_.reset();
    testkit::GlTechniquesTest::TearDown();
  }
  // A trail in pixel space from x0 to x1 (three points unless `two`), 8 pixels wide at y 12 to 20,
  // at depth z, red on its upper edge and blue on its lower one.
  Trail* Strip(float x0, float x1, float z, bool two = false) {
    Trail* trail = pool_->Acquire();
    trail->material = material_;
    trail->colour1 = 0xFF0000FFu;
    trail->colour2 = 0xFFFF0000u;
    const float xs[3] = {x0, (x0 + x1) / 2, x1};
    for (int i = two ? 1 : 0; i < 3; ++i) {
      const float a[3] = {xs[i], 12, z}, b[3] = {xs[i], 20, z};
      trail->AddSegment(a, b, 1.0f);
    }
    return trail;
  }
  // Renders layer 0 in one frame; answers whether the driver drew anything.
  bool Frame(std::uint8_t layer = 0) {
    kiv::scene::Camera camera = testkit::PixelCamera(kWidth, kHeight);
    EXPECT_TRUE(driver_->BeginFrame());
    pool_->Render(layer, &camera);
    driver_->Present();
    const bool drew = driver_->HasExecutedJob();
    driver_->EndFrame();
    return drew;
  }
  std::uint32_t At(int x, int y) { return Pixel(x, static_cast<int>(kHeight) - 1 - y); }

  std::unique_ptr<TrailPool> pool_;
  kiv::video::Material material_;
};

TEST_F(GlTrailPool, AThreePointTrailShowsAsAStrip) {
  Strip(8, 40, 0);
  ASSERT_TRUE(Frame());
  ASSERT_EQ(pool_->GetPainter().TrianglePool().geometries.size(), 1u);
  EXPECT_EQ(pool_->GetPainter().TrianglePool().geometries[0]->GetVertexCount(), 8u);
  // Red along the upper edge, blue along the lower one, mixed between; nothing outside.
  const std::uint32_t upper = At(20, 12), lower = At(20, 19), middle = At(30, 16);
  EXPECT_GT(upper & 0xFF, 200u) << std::hex << upper;
  EXPECT_LT((upper >> 16) & 0xFF, 60u) << std::hex << upper;
  EXPECT_GT((lower >> 16) & 0xFF, 200u) << std::hex << lower;
  EXPECT_LT(lower & 0xFF, 60u) << std::hex << lower;
  EXPECT_GT(middle & 0xFF, 60u);
  EXPECT_GT((middle >> 16) & 0xFF, 60u);
  for (const auto& outside : {std::pair{4, 16}, std::pair{44, 16}, std::pair{20, 8}, std::pair{20, 24}}) {
    EXPECT_EQ(At(outside.first, outside.second) & 0xFFFFFFu, 0u) << outside.first << "," << outside.second;
  }
}

TEST_F(GlTrailPool, TwoPointsFarTrailsAndOtherLayersDrawNothing) {
  Strip(8, 40, 0, true);
  EXPECT_FALSE(Frame());
  pool_->Release(&pool_->Slot(0), 0.0f);
  Strip(8, 40, 60);  // in the view volume, 70 units from the eye
  EXPECT_FALSE(Frame());
  pool_->Release(&pool_->Slot(0), 0.0f);
  Strip(8, 40, 0)->layer = 1;
  EXPECT_FALSE(Frame(0));
  EXPECT_TRUE(Frame(1));
  pool_->Slot(0).visible = 0;
  EXPECT_FALSE(Frame(1));
}

}  // namespace
