// The painter drawing through the OpenGL ES driver with the project's "_primitive" technique:
// colours, blending and clipping at the expected pixels of the headless main framebuffer.
#include <gtest/gtest.h>

#include "testkit/GlDriverTest.h"
#include "testkit/PixelCamera.h"
#include "video/Painter.h"

namespace {

using kiv::video::Material;
using kiv::video::Painter;
using kiv::video::PainterVertex;
using kiv::video::RenderState;

class GlPainter : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  // Pixel of the surface with y counted from the top, as the painter's pixel camera has it.
  std::uint32_t At(int x, int y) { return Pixel(x, static_cast<int>(kHeight) - 1 - y); }
  static int Red(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
  static int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
  static int Blue(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }

  void Rect(Painter& painter, float x0, float y0, float x1, float y1, std::uint32_t colour) {
    painter.FillRect(PainterVertex{x0, y0, 0, 0, 0, colour, 3}, PainterVertex{x1, y1, 0, 1, 1, colour, 3});
  }
};

TEST_F(GlPainter, RectanglesAppearWithColourBlendingAndClipping) {
  kiv::scene::Camera camera = testkit::PixelCamera(kWidth, kHeight);
  Painter painter(5000, 100, 100);
  ASSERT_TRUE(driver_->BeginFrame());
  const kiv::video::View view = camera.MakeView();
  painter.SetCamera(&view);
  // Opaque red, then half-transparent green over part of it with blending switched on.
  Rect(painter, 4, 4, 20, 20, 0xFFFF0000u);
  ASSERT_GT(painter.Materials().size(), 0u);
  ASSERT_GT(painter.Materials()[0].PassCount(), 0u);
  Material blended = painter.Materials()[painter.MaterialIndex()];
  blended.passes[0].renderState.flags |= RenderState::kBlend;
  painter.SetMaterial(blended);
  Rect(painter, 12, 12, 28, 28, 0x8000FF00u);
  // Blue cut to the clip rectangle (36, 4)-(52, 20).
  const kiv::ClipPoint outline[4] = {{36, 4}, {36, 20}, {52, 20}, {52, 4}};
  kiv::PolygonClipper::Clip(painter.clipStack, outline, 4, &painter.clipper, 1);
  painter.clippingEnabled = 1;
  painter.SetMaterial(painter.Materials()[0]);
  Rect(painter, 30, 0, 60, 30, 0xFF0000FFu);
  painter.clipStack.Pop();
  painter.clippingEnabled = 0;
  painter.Flush();
  driver_->Present();
  driver_->EndFrame();

  const std::uint32_t red = At(8, 8);
  EXPECT_EQ(Red(red), 255);
  EXPECT_EQ(Green(red), 0);
  EXPECT_EQ(Blue(red), 0);
  const std::uint32_t mixed = At(16, 16);  // green at alpha 128 over red
  EXPECT_NEAR(Red(mixed), 127, 2);
  EXPECT_NEAR(Green(mixed), 128, 2);
  const std::uint32_t overBlack = At(24, 24);
  EXPECT_NEAR(Red(overBlack), 0, 1);
  EXPECT_NEAR(Green(overBlack), 128, 2);
  EXPECT_EQ(At(2, 2) & 0xFFFFFFu, 0u);  // background
  EXPECT_EQ(Blue(At(44, 12)), 255);     // inside the clip rectangle
  EXPECT_EQ(Blue(At(37, 5)), 255);
  EXPECT_EQ(Blue(At(33, 12)), 0);  // cut away left, right, above and below
  EXPECT_EQ(Blue(At(55, 12)), 0);
  EXPECT_EQ(Blue(At(44, 2)), 0);
  EXPECT_EQ(Blue(At(44, 24)), 0);
}

TEST_F(GlPainter, ClippedArcStaysInsideItsOutline) {
  kiv::scene::Camera camera = testkit::PixelCamera(kWidth, kHeight);
  Painter painter(5000, 100, 100);
  ASSERT_TRUE(driver_->BeginFrame());
  const kiv::video::View view = camera.MakeView();
  painter.SetCamera(&view);
  const kiv::ClipPoint outline[4] = {{0, 0}, {0, 32}, {32, 32}, {32, 0}};
  kiv::PolygonClipper::Clip(painter.clipStack, outline, 4, &painter.clipper, 1);
  painter.clippingEnabled = 1;
  // A full disc of radius 12 around (32, 16): only its left half lies inside.
  painter.DrawArc(PainterVertex{32, 16, 0, 0.5f, 0.5f, 0xFFFFFFFFu, 3}, 0.0f, 6.2f, 12.0f);
  painter.Flush();
  driver_->Present();
  driver_->EndFrame();
  EXPECT_EQ(Red(At(26, 16)), 255);
  EXPECT_EQ(Red(At(31, 10)), 255);
  EXPECT_EQ(Red(At(36, 16)), 0);  // right half clipped
  EXPECT_EQ(Red(At(26, 2)), 0);   // outside the radius
}

}  // namespace
