// The GUI drawn on llvmpipe: a clipped container keeps its child's pixels inside, and the pop-up
// layer's veil darkens what lies below it by half.
#include <gtest/gtest.h>

#include <memory>

#include "WickLoader/LayerManager.h"
#include "Probe.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"

namespace {

using wick_test::Probe;

class GlGui : public testkit::GlGuiFixture {
 protected:
  static int Red(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
  static int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
  static int Blue(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
};

TEST_F(GlGui, ClippedChildLeavesNoPixelOutsideItsContainer) {
  // 1 unit = 2 pixels. The container covers pixels (10, 6)-(30, 22); its child is far larger, and
  // a nested clipped container narrows the drawing further to (20, 6)-(30, 14).
  Gui().pixelScale = 2.0f;
  auto content = std::make_shared<WidgetContainer>();
  content->SetName(kiv::String("content"));
  auto clip = std::make_shared<WidgetContainer>();
  clip->SetName(kiv::String("clip"));
  clip->clipRender = 1;
  clip->SetPosition({5, 3});
  clip->SetSize({10, 8});
  auto big = Probe::Make("big", {-5, -3}, {40, 20});
  big->colour = 0xFFFF0000u;
  clip->AddChild(big);
  auto inner = std::make_shared<WidgetContainer>();
  inner->SetName(kiv::String("inner"));
  inner->clipRender = 1;
  inner->SetPosition({5, 0});
  inner->SetSize({20, 4});
  auto green = Probe::Make("green", {-10, -2}, {40, 20});
  green->colour = 0xFF00FF00u;
  green->SetRenderLayer(1);
  inner->AddChild(green);
  inner->SetRenderLayer(1);
  clip->AddChild(inner);
  content->AddChild(clip);
  Layers().SetLayerContent(0, content);
  Layers().ShowLayer(0, true, false);
  Gui().Update(0);
  DrawFrame();

  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const std::uint32_t p = At(x, y);
      const bool inClip = x >= 10 && x < 30 && y >= 6 && y < 22;
      const bool inInner = x >= 20 && x < 30 && y >= 6 && y < 14;
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      if (inInner) {
        ASSERT_EQ(Green(p), 255);
        ASSERT_EQ(Red(p), 0);
      } else if (inClip) {
        ASSERT_EQ(Red(p), 255);
        ASSERT_EQ(Green(p), 0);
      } else {
        ASSERT_EQ(p & 0xFFFFFFu, 0u);
      }
    }
  }
}

TEST_F(GlGui, PopUpVeilHalvesWhatLiesBelow) {
  auto below = Probe::Make("below", {0, 0}, {16, 8});  // the whole 64 x 32 surface
  below->colour = 0xFFFFFFFFu;
  Layers().SetLayerContent(0, below);
  Layers().ShowLayer(0, true, false);
  Layers().SetLayerContent(LayerManager::kDimmingLayer, Probe::Make("pop-up", {0, 0}, {1, 1}));
  Layers().ShowLayer(LayerManager::kDimmingLayer, true, true);
  Gui().Update(0);
  Gui().Update(1000);
  DrawFrame();
  // White under black at alpha 127: 255 * (1 - 127 / 255) = 128.
  EXPECT_NEAR(Red(At(32, 16)), 128, 2);
  EXPECT_NEAR(Blue(At(1, 1)), 128, 2);
}

}  // namespace
