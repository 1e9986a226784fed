// The path's debug ribbon drawn through the driver with the project's "_vtxmatcolor3d" technique.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "Cameras/CameraMath.h"
#include "Paths/KeyTrack.h"
#include "Paths/Path.h"
#include "scene/Camera.h"
#include "testkit/GlDriverTest.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/RenderItem.h"
#include "video/technique/Material.h"

namespace {

// Bytes R, G, B, A in memory order: opaque green-ish.
constexpr std::uint32_t kRibbon = 0xFF55FF55u;

// Renders one path per test and reads the pixels back. camera_ keeps the transform of the last
// draw, so PixelAt projects with the view that was rendered; call DrawFromAbove first.
class GlPathRibbon : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    // A skip or fatal failure inside the base set-up does not end this function, so both are
    // checked before the driver is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Opaque black is the 0xFF000000 the tests expect beside the ribbon.
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  // Draws the path seen from 3 above the origin, looking straight down.
  void DrawFromAbove(Path& path) {
    const float position[3] = {0, 0, 3}, down[3] = {0, 0, -1}, identity[4] = {0, 0, 0, 1};
    float rotation[4];
    CameraMath::LookAtOrientation(down, identity, rotation);
    camera_.SetTransform(position, rotation);
    camera_.SetFieldOfView(1.0f);
    ASSERT_TRUE(driver_->BeginFrame());
    const kiv::video::View view = camera_.MakeView();
    driver_->AddView(&view);
    path.Draw();
    driver_->Present();
    executed_ = driver_->HasExecutedJob();
    driver_->EndFrame();
  }
  // The pixel that shows a world point (x, y) of the ground.
  std::uint32_t PixelAt(float x, float y) {
    const float point[3] = {x, y, 0};
    float screen[3];
    EXPECT_TRUE(camera_.Project(screen, point));
    // The row is flipped because Project and Pixel count rows from opposite edges: projected row 0
    // reads row kHeight - 1.
    return Pixel(static_cast<int>(screen[0]), static_cast<int>(kHeight) - 1 - static_cast<int>(screen[1]));
  }
  // Compares the four 8-bit channels one by one and allows a difference of 2 in each, which
  // absorbs rounding in the colour's way through the shader and target.
  static bool Near(std::uint32_t pixel, std::uint32_t colour) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
      if (std::abs(a - b) > 2) return false;
    }
    return true;
  }

  kiv::scene::Camera camera_;
  bool executed_ = false;
};

TEST_F(GlPathRibbon, DrawsAFlatRibbonOfThePathsWidthInItsColour) {
  // Along x through the middle of the view, 0.5 wide; the ribbon lies flat, across y.
  const float points[] = {-4, 0, 0, 0, 0, 0, 4, 0, 0};
  Path path(points, 3, nullptr, nullptr, kInterpLinear, 1, kRibbon, 0.5f, 0, 0);
  DrawFromAbove(path);
  ASSERT_NE(path.debugMaterial, nullptr);
  EXPECT_TRUE(path.debugMaterial->HasTechnique());
  EXPECT_EQ(path.debugMaterial->color, 0xFF55FF55u);  // 0xAARRGGBB of (85, 255, 85, 255)
  ASSERT_NE(path.debugGeometry, nullptr);
  // Three control points with one sample between neighbours make 5 path points, and each gives two
  // ribbon vertices.
  EXPECT_EQ(path.debugGeometry->GetVertexCount(), 10u);
  EXPECT_TRUE(path.debugMesh->IsReady());
  EXPECT_EQ(path.debugMesh->sphereRadius, path.sphereRadius);
  EXPECT_TRUE(executed_);
  EXPECT_TRUE(Near(PixelAt(0, 0), kRibbon)) << std::hex << PixelAt(0, 0);
  // A width of 0.5 covers y from -0.25 to 0.25, so 0.2 lies inside and the 0.4 below lies outside.
  EXPECT_TRUE(Near(PixelAt(-2.9f, 0.2f), kRibbon));
  EXPECT_TRUE(Near(PixelAt(2.9f, -0.2f), kRibbon));
  EXPECT_TRUE(Near(PixelAt(0, 0.4f), 0xFF000000u));
  EXPECT_TRUE(Near(PixelAt(1, -0.4f), 0xFF000000u));
}

TEST_F(GlPathRibbon, PerPointWidthsWidenTheRibbon) {
  const float points[] = {-4, 0, 0, 4, 0, 0};
  const float widths[] = {0.2f, 2.0f};
  // The widths run linearly from 0.2 to 2.0 along x. At x = 2.5 the fraction is 6.5 / 8 = 0.8125,
  // giving a width of 1.6625.
  Path path(points, 2, nullptr, widths, kInterpLinear, 0, kRibbon, 1.0f, 0, 0);
  DrawFromAbove(path);
  // Half widths at x = +-2.5: 0.83 and 0.28.
  EXPECT_TRUE(Near(PixelAt(2.5f, 0.6f), kRibbon));
  EXPECT_TRUE(Near(PixelAt(2.5f, -0.6f), kRibbon));
  EXPECT_TRUE(Near(PixelAt(-2.5f, 0.6f), 0xFF000000u));
  EXPECT_TRUE(Near(PixelAt(-2.5f, 0.0f), kRibbon));
}

TEST_F(GlPathRibbon, AZeroPathWidthDrawsNothing) {
  const float points[] = {-4, 0, 0, 4, 0, 0};
  Path path(points, 2, nullptr, nullptr, kInterpLinear, 0, kRibbon, 0.0f, 0, 0);
  DrawFromAbove(path);
  ASSERT_NE(path.debugGeometry, nullptr);
  // The geometry object still exists but holds no vertices, and the frame then has no job to
  // execute.
  EXPECT_EQ(path.debugGeometry->GetVertexCount(), 0u);
  EXPECT_FALSE(executed_);
}

}  // namespace
