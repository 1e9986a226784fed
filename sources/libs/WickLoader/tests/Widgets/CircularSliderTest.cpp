// The dial: values from touch angles, drags that stop at 12 o'clock, the disabled gauge, the value
// sector and knob as the painter records them, and its stencil-masked fill on llvmpipe (also with
// two dials over each other in one frame).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "SpriteKit.h"
#include "WickLoader/Widgets/CircularSliderWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/StreamManager.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "testkit/PngWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WickWriter.h"
#include "video/Painter.h"

namespace {

using wick_test::PathOf;
using wick_test::StreamOf;
constexpr auto D = PointerPhase::Down, M = PointerPhase::Move, U = PointerPhase::Up;

// The dial at (20, 20), 40 x 40: centre (40, 40), radius 20.
class DialTest : public testkit::GuiFixture {
 protected:
  DialTest() {
    screen_->SetSize({256, 192});
    layers_.SetLayerContent(0, screen_);
    layers_.ShowLayer(0, true, false);
    dial_->SetName(kiv::String("dial"));
    dial_->SetPosition({20, 20});
    dial_->SetSize({40, 40});
    dial_->OnValueChanged->Connect([this](std::shared_ptr<CircularSliderWidget>) { ++changes_; });
    screen_->AddChild(dial_);
    gui_.Update(0);
  }
  void Touch(PointerPhase phase, Vec2 at) { gui_.HandlePointerEvent(testkit::Touch(1, phase, at)); }
  // The point at clock value v (0 at 12 o'clock, clockwise) and distance 15 from the centre.
  static Vec2 At(float v) {
    const float a = v * 2.0f * 3.1415927f;
    return {40 + 15 * std::sin(a), 40 - 15 * std::cos(a)};
  }

  std::shared_ptr<WidgetContainer> screen_ = std::make_shared<WidgetContainer>();
  std::shared_ptr<CircularSliderWidget> dial_ = std::make_shared<CircularSliderWidget>();
  int changes_ = 0;
};

TEST_F(DialTest, TheValueGrowsClockwiseFromTwelveOClock) {
  struct Row {
    Vec2 at;
    float value;
  } rows[] = {
      {{55, 40}, 0.25f},  {{40, 55}, 0.5f},   {{25, 40}, 0.75f},  {{40, 25}, 1.0f},
      {{50, 30}, 0.125f}, {{30, 50}, 0.625f}, {{30, 30}, 0.875f}, {{50, 50}, 0.375f},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(dial_->ValueAt(r.at), r.value, 1e-6) << r.at.x << "," << r.at.y;
  }
  // Near the centre the value stays.
  Touch(D, {55, 40});
  Touch(M, {41, 41});
  EXPECT_EQ(dial_->GetValue(), 0.25f);
  Touch(U, {41, 41});
  EXPECT_EQ(changes_, 1);
  EXPECT_FALSE(dial_->IsPressed());
}

TEST_F(DialTest, ADragStopsAtTheEndItCameFrom) {
  struct Row {
    std::vector<float> path;
    float value;
  } rows[] = {
      {{0.8f, 0.9f, 0.98f, 0.05f, 0.1f}, 1.0f},  // clockwise past the top
      {{0.2f, 0.1f, 0.02f, 0.95f, 0.9f}, 0.0f},  // counter-clockwise past the top
      {{0.2f, 0.4f, 0.6f, 0.8f}, 0.8f},          // round the bottom: no jump
  };
  for (const Row& r : rows) {
    Touch(D, At(r.path[0]));
    for (std::size_t i = 1; i < r.path.size(); ++i) Touch(M, At(r.path[i]));
    EXPECT_NEAR(dial_->GetValue(), r.value, 1e-5) << r.path[0];
    Touch(U, At(r.path.back()));
  }
}

TEST_F(DialTest, ADisabledDialIsAGaugeThatIgnoresTouches) {
  dial_->SetEnabled(false);
  Touch(D, {55, 40});
  Touch(U, {55, 40});
  EXPECT_EQ(changes_, 0);
  EXPECT_EQ(dial_->GetValue(), 0.0f);
}

TEST_F(DialTest, SectorAndKnobAsRecorded) {
  struct Row {
    float value, knobFactor;
    bool sector, knob;
  } rows[] = {
      {0.0f, 0.1f, false, true}, {0.25f, 0.1f, true, true}, {0.25f, 0.0f, true, false}, {0.25f, 0.001f, true, false}};
  const float k = gui_.pixelScale;
  for (const Row& r : rows) {
    if (r.value == 0.0f) {
      // 0 comes from a drag counter-clockwise past the top.
      Touch(D, At(0.1f));
      Touch(M, At(0.02f));
      Touch(M, At(0.95f));
      Touch(U, At(0.95f));
    } else {
      Touch(D, At(r.value));
      Touch(U, At(r.value));
    }
    ASSERT_EQ(dial_->GetValue(), r.value);
    dial_->knobFactor = r.knobFactor;
    kiv::video::Painter painter(5000, 100, 100);
    gui_.Render(painter, 0);
    const testkit::PainterRecord record(painter);
    bool sector = false, knob = false;
    float sectorMinY = 1e9f, sectorMaxX = -1e9f, knobMaxX = -1e9f;
    for (const auto& c : record.commands) {
      if (record.MaterialOf(c).variantKey == kPrimitiveKey) {
        sector = true;
        sectorMinY = std::min(sectorMinY, c.MinY());
        sectorMaxX = std::max(sectorMaxX, c.MaxX());
        for (const auto& v : c.vertices) EXPECT_EQ(v.Argb(), 0xFFFFFF00u);
      } else {
        knob = true;
        knobMaxX = std::max(knobMaxX, c.MaxX());
      }
    }
    EXPECT_EQ(sector, r.sector) << r.value << " " << r.knobFactor;
    EXPECT_EQ(knob, r.knob) << r.value << " " << r.knobFactor;
    if (r.sector) {
      // 12 to 3 o'clock: up to the top and out to the right rim.
      EXPECT_NEAR(sectorMinY, 20 * k, 0.1);
      EXPECT_NEAR(sectorMaxX, 60 * k, 0.1);
    }
    if (r.knob && r.value > 0.2f) {
      EXPECT_NEAR(knobMaxX, 60 * k, 0.1);  // the bar reaches the right rim
    }
  }
  // A dial twice as wide as tall keeps half its width as the radius.
  dial_->SetSize({80, 40});
  dial_->knobFactor = 0;
  kiv::video::Painter painter(5000, 100, 100);
  gui_.Render(painter, 0);
  const testkit::PainterRecord record(painter);
  float minY = 1e9f;
  for (const auto& c : record.commands) minY = std::min(minY, c.MinY());
  EXPECT_NEAR(minY, 0, 0.1);  // centre y 40, radius 40: past the dial's top at 20
}

// On llvmpipe: red and green fill images.
class GlDial : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    GlGuiFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_.Write("red.png", testkit::SolidPng(4, 4, 0xFFFF0000u));
    dir_.Write("green.png", testkit::SolidPng(4, 4, 0xFF00FF00u));
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
    kiv::StreamManager::Instance().RefreshAll();
    std::vector<std::string> banks;
    for (const char* colour : {"red", "green"}) {
      testkit::WickNode module("Module", "a");
      module.properties.Numbers("Size", {4, 4});
      testkit::WickMovie movie("m");
      movie.layers.push_back(testkit::WickLayer::Showing("a"));
      testkit::WickNode bank("SpriteBank", colour);
      bank.properties.Text("Source", std::string(colour) + ".png");
      bank.children = {module.Bytes(), movie.Bytes()};
      banks.push_back(bank.Bytes());
    }
    Gui().loader.LoadSprites(StreamOf(testkit::WickFile(banks, "sprites")));
    Gui().pixelScale = 1;
    Gui().screenSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
    Gui().visibleRect = {0, 0, Gui().screenSize.x, Gui().screenSize.y};
  }
  std::shared_ptr<CircularSliderWidget> Dial(const char* name, float x, const char* fill, float value) {
    auto dial = std::make_shared<CircularSliderWidget>();
    dial->SetName(kiv::String(name));
    dial->SetPosition({x, 0});
    dial->SetSize({32, 32});
    dial->knobFactor = 0;
    dial->SetFillBackground(Gui().loader.GetSprite(PathOf((std::string("Sprites/") + fill + "/m").c_str())));
    // Down at the value's angle (no animation: the dial sets values at once).
    PointerEvent e = testkit::Touch(
        1, PointerPhase::Down, {x + 16 + 10 * std::sin(value * 6.2831855f), 16 - 10 * std::cos(value * 6.2831855f)});
    dial->HandlePointerEvent(e);
    return dial;
  }
  // Quadrants around (cx, 16): upper right, lower right, lower left, upper left.
  std::string Quadrants(int cx) {
    std::string q;
    for (const auto& [dx, dy] : {std::pair{7, -7}, std::pair{7, 7}, std::pair{-7, 7}, std::pair{-7, -7}}) {
      const std::uint32_t p = At(cx + dx, 16 + dy);
      const int r = static_cast<int>(p & 0xFF), g = static_cast<int>((p >> 8) & 0xFF);
      q += r > 200 && g < 60 ? 'r' : g > 200 && r < 60 ? 'g' : r < 30 && g < 30 ? '.' : '~';
    }
    return q;
  }

  testkit::TempDir dir_;
};

TEST_F(GlDial, TheFillShowsOnlyInTheValueSectorAndNotUnderAnotherDialsMark) {
  auto content = std::make_shared<WidgetContainer>();
  auto under = Dial("under", 0, "red", 0.75f);
  auto over = Dial("over", 0, "green", 0.25f);
  auto alone = Dial("alone", 32, "red", 0.25f);
  ASSERT_NEAR(under->GetValue(), 0.75f, 1e-5);
  ASSERT_TRUE(over->GetFillBackground().bank);
  for (const auto& d : {under, over, alone}) content->AddChild(d);
  Layers().SetLayerContent(0, content);
  Layers().ShowLayer(0, true, false);
  Gui().Update(0);
  DrawFrame();
  // A quarter: 12 to 3 o'clock only.
  EXPECT_EQ(Quadrants(48), "r...");
  // The green dial over the red one shows its quarter only, not the red dial's marked three.
  EXPECT_EQ(Quadrants(16), "grr.");
}

}  // namespace
