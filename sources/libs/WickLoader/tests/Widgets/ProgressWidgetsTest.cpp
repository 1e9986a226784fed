// Progress widgets: the eased value and its event, the circular bar's sector and stencil passes as
// the painter records them and as llvmpipe draws them, and the multi-progress bar's stacked fills.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "SpriteKit.h"
#include "WickLoader/Widgets/CircularProgressBarWidget.h"
#include "WickLoader/Widgets/MultiProgressWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/StreamManager.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "testkit/PngWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WickWriter.h"
#include "video/Painter.h"
#include "video/technique/Material.h"

namespace {

using kiv::video::RenderState;
using wick_test::PathOf;
using wick_test::StreamOf;

// A sprite file with one bank "b" (texture `source`) and a movie "m" showing one 4 x 4 module.
std::string OneBank(const std::string& source) {
  testkit::WickNode module("Module", "a");
  module.properties.Numbers("Size", {4, 4});
  testkit::WickMovie movie("m");
  movie.layers.push_back(testkit::WickLayer::Showing("a"));
  testkit::WickNode bank("SpriteBank", "b");
  bank.properties.Text("Source", source);
  bank.children = {module.Bytes(), movie.Bytes()};
  return testkit::WickFile({bank.Bytes()}, "sprites");
}

class ProgressTest : public testkit::GuiFixture {
 protected:
  ProgressTest() {
    screen_->SetSize({256, 192});
    layers_.SetLayerContent(0, screen_);
    layers_.ShowLayer(0, true, false);
    gui_.Update(0);
  }
  SpriteDesc Sprite() {
    gui_.loader.LoadSprites(StreamOf(OneBank("bar.png")));
    return gui_.loader.GetSprite(PathOf("Sprites/b/m"));
  }
  testkit::PainterRecord Draw(kiv::video::Painter& painter) {
    gui_.Render(painter, 0);
    return testkit::PainterRecord(painter);
  }

  std::shared_ptr<WidgetContainer> screen_ = std::make_shared<WidgetContainer>();
};

TEST_F(ProgressTest, TheValueEasesOutAndEverySetRaisesTheEvent) {
  auto bar = std::make_shared<CircularProgressBarWidget>();
  int raised = 0;
  std::vector<std::shared_ptr<ProgressBarWidget>> raisedWith;
  bar->OnValueChanged->Connect([&](std::shared_ptr<ProgressBarWidget> w) {
    ++raised;
    raisedWith.push_back(w);
  });
  bar->SetValue(true, 1.0f);
  EXPECT_EQ(raised, 1);
  bar->Update(500);
  EXPECT_FLOAT_EQ(bar->GetValue(), 0.75f);  // 1 - 0.5² of the way
  bar->SetValue(true, 1.0f);                // the same target: no restart
  EXPECT_EQ(raised, 2);
  bar->Update(500);
  EXPECT_EQ(bar->GetValue(), 1.0f);
  EXPECT_FALSE(bar->value.running);
  bar->SetValue(false, -3.0f);  // not clamped, at once
  EXPECT_EQ(bar->GetValue(), -3.0f);
  EXPECT_EQ(bar->value.target, -3.0f);
  EXPECT_EQ(raised, 3);
  // A clone shares the event object: either one's changes reach the same listeners.
  bar->offsetAngle = 0.5f;
  const auto copy = std::static_pointer_cast<CircularProgressBarWidget>(bar->Clone());
  EXPECT_EQ(copy->OnValueChanged, bar->OnValueChanged);
  EXPECT_EQ(copy->offsetAngle, 0.5f);
  EXPECT_EQ(copy->GetValue(), -3.0f);
  copy->SetValue(false, 0.5f);
  EXPECT_EQ(raised, 4);
  EXPECT_EQ(raisedWith.front(), bar);
  EXPECT_EQ(raisedWith.back(), copy);
}

TEST_F(ProgressTest, WithoutAForegroundTheSectorIsDrawnInYellow) {
  auto bar = std::make_shared<CircularProgressBarWidget>();
  bar->SetName(kiv::String("bar"));
  bar->SetPosition({10, 10});
  bar->SetSize({20, 10});
  screen_->AddChild(bar);
  struct Row {
    float value;
    bool drawn;
  } rows[] = {{0.0f, false}, {0.0001f, false}, {0.00011f, true}, {0.25f, true}, {-0.5f, false}};
  for (const Row& r : rows) {
    bar->SetValue(false, r.value);
    kiv::video::Painter painter(5000, 100, 100);
    const testkit::PainterRecord record = Draw(painter);
    ASSERT_EQ(!record.commands.empty(), r.drawn) << r.value;
    if (!r.drawn) continue;
    EXPECT_EQ(record.MaterialOf(record.commands[0]).variantKey, kPrimitiveKey);
    // Centre (20, 15) x 4 pixels, radius 5 x 4; a quarter turn reaches the top.
    float minY = 1e9f, maxX = -1e9f;
    for (const auto& c : record.commands) {
      for (const auto& v : c.vertices) {
        EXPECT_EQ(v.Argb(), 0xFFFFFF00u);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
      }
    }
    if (r.value == 0.25f) {
      EXPECT_NEAR(minY, 60 - 20, 0.05);
      EXPECT_NEAR(maxX, 80 + 20, 0.05);
    }
  }
}

TEST_F(ProgressTest, TheForegroundGoesThroughTwoStencilMarksAndIsChangedOnce) {
  auto bar = std::make_shared<CircularProgressBarWidget>();
  bar->SetName(kiv::String("bar"));
  bar->SetPosition({10, 10});
  bar->SetSize({20, 20});
  bar->foreground = Sprite();
  ASSERT_TRUE(bar->foreground.bank);
  screen_->AddChild(bar);
  bar->SetValue(false, 0.5f);
  kiv::video::Painter painter(5000, 100, 100);
  const testkit::PainterRecord record = Draw(painter);
  // The runs' materials in order: reset, sector mark, the foreground.
  std::vector<const kiv::video::Material*> materials;
  int last = -1;
  for (const auto& c : record.commands) {
    if (c.material != last) materials.push_back(&record.MaterialOf(c));
    last = c.material;
  }
  ASSERT_EQ(materials.size(), 3u);
  const RenderState& reset = materials[0]->passes[0].renderState;
  const RenderState& mark = materials[1]->passes[0].renderState;
  const RenderState& shown = materials[2]->passes[0].renderState;
  for (const RenderState* rs : {&reset, &mark}) {
    EXPECT_TRUE(rs->flags & RenderState::kStencil);
    EXPECT_EQ(rs->stencilFunc, 6);  // always
    EXPECT_EQ(rs->colorMask, 0);    // the colour buffer stays as it is
    for (const std::uint8_t op : {rs->frontPass, rs->frontStencilFail, rs->frontDepthFail, rs->backPass,
                                  rs->backStencilFail, rs->backDepthFail}) {
      EXPECT_EQ(op, 2);  // replace
    }
  }
  EXPECT_EQ(reset.stencilRef, 0);
  EXPECT_EQ(reset.stencilMask, 0u);
  EXPECT_EQ(mark.stencilRef, 2);
  EXPECT_EQ(mark.stencilMask, 2u);
  EXPECT_TRUE(shown.flags & RenderState::kStencil);
  EXPECT_EQ(shown.stencilFunc, 2);  // equal
  EXPECT_EQ(shown.stencilRef, 2);
  EXPECT_EQ(shown.frontPass, 0);  // keep
  EXPECT_EQ(shown.colorMask, 0x0F);
  // The reset covers the widget's rectangle.
  const auto& quad = record.commands.front();
  EXPECT_FLOAT_EQ(quad.MinX(), 40);
  EXPECT_FLOAT_EQ(quad.MaxY(), 120);
  // The foreground's own material keeps the change; a material that tests the stencil already is
  // left alone.
  EXPECT_EQ(bar->foreground.material.passes[0].renderState.stencilFunc, 2);
  bar->foreground.material.passes[0].renderState.stencilRef = 7;
  kiv::video::Painter again(5000, 100, 100);
  Draw(again);
  EXPECT_EQ(bar->foreground.material.passes[0].renderState.stencilRef, 7);
}

TEST_F(ProgressTest, FillsStackFromThePreviousEnd) {
  auto bar = std::make_shared<MultiProgressWidget>();
  bar->SetName(kiv::String("multi"));
  bar->SetPosition({10, 10});
  bar->SetSize({100, 10});
  const SpriteDesc sprite = Sprite();
  for (std::uint32_t i = 0; i < 3; ++i) bar->SetFill(i, sprite);
  EXPECT_EQ(bar->GetFillCount(), 3u);
  EXPECT_EQ(bar->GetFill(9).bank, nullptr);
  screen_->AddChild(bar);
  struct Row {
    bool vertical;
    float values[3];
    std::vector<std::pair<float, float>> parts;  // drawn (from, to) along the bar, layout units
  } rows[] = {
      {false, {0.3f, 0.5f, 0.4f}, {{10, 40}, {40, 60}}},
      {false, {0.0f, 0.2f, 1.0f}, {{10, 30}, {30, 110}}},
      {false, {0.0f, 0.0f, 0.0f}, {}},
      {true, {0.5f, 0.6f, 0.6f}, {{10, 15}, {15, 16}}},
  };
  for (const Row& r : rows) {
    bar->SetVertical(r.vertical);
    for (std::uint32_t i = 0; i < 3; ++i) bar->SetFillValue(i, false, r.values[i]);
    kiv::video::Painter painter(5000, 100, 100);
    const testkit::PainterRecord record = Draw(painter);
    ASSERT_EQ(record.commands.size(), 2 * r.parts.size());  // two triangles an image
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
      const auto& a = record.commands[2 * i];
      const auto& b = record.commands[2 * i + 1];
      const float from = r.vertical ? std::min(a.MinY(), b.MinY()) : std::min(a.MinX(), b.MinX());
      const float to = r.vertical ? std::max(a.MaxY(), b.MaxY()) : std::max(a.MaxX(), b.MaxX());
      EXPECT_NEAR(from, r.parts[i].first * gui_.pixelScale, 1e-3) << i;
      EXPECT_NEAR(to, r.parts[i].second * gui_.pixelScale, 1e-3) << i;
    }
  }
  // Fill values ease like the bar's value, and the clone keeps them.
  bar->SetFillValue(1, true, 0.8f);
  bar->Update(500);
  EXPECT_NEAR(bar->GetFillValue(1), 0.6f + 0.2f * 0.75f, 1e-6);
  const auto copy = std::static_pointer_cast<MultiProgressWidget>(bar->Clone());
  EXPECT_EQ(copy->GetFillCount(), 3u);
  EXPECT_EQ(copy->GetFillValue(1), bar->GetFillValue(1));
  EXPECT_TRUE(copy->IsVertical());
}

class GlProgress : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    GlGuiFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
    dir_.Write("white.png", testkit::SolidPng(4, 4, 0xFFFFFFFFu));
    kiv::StreamManager::Instance().RefreshAll();
    Gui().loader.LoadSprites(StreamOf(OneBank("white.png")));
    // One pixel a unit: the screen is the surface.
    Gui().pixelScale = 1;
    Gui().screenSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
    Gui().visibleRect = {0, 0, Gui().screenSize.x, Gui().screenSize.y};
  }
  // A bar on the 32 x 32 square at (x, 0) with the white foreground at `value`.
  std::shared_ptr<CircularProgressBarWidget> Bar(const char* name, float x, float value) {
    auto bar = std::make_shared<CircularProgressBarWidget>();
    bar->SetName(kiv::String(name));
    bar->SetPosition({x, 0});
    bar->SetSize({32, 32});
    bar->foreground = Gui().loader.GetSprite(PathOf("Sprites/b/m"));
    bar->SetValue(false, value);
    return bar;
  }
  bool Lit(int x, int y) { return (At(x, y) & 0xFFFFFF) != 0; }

  testkit::TempDir dir_;
};

TEST_F(GlProgress, AQuarterShowsTheForegroundFromThreeToTwelveOClockOnly) {
  auto content = std::make_shared<WidgetContainer>();
  auto left = Bar("left", 0, 0.25f);
  ASSERT_TRUE(left->foreground.bank);
  content->AddChild(left);
  // A second bar in the same frame, half full from 12 o'clock (offset 90) over the left half.
  auto right = Bar("right", 32, 0.5f);
  right->offsetAngle = 3.1415927f / 2;
  content->AddChild(right);
  Layers().SetLayerContent(0, content);
  Layers().ShowLayer(0, true, false);
  Gui().Update(0);
  DrawFrame();
  // Quadrants of the left bar around (16, 16): upper right only.
  EXPECT_TRUE(Lit(24, 8));
  EXPECT_FALSE(Lit(8, 8));
  EXPECT_FALSE(Lit(8, 24));
  EXPECT_FALSE(Lit(24, 24));
  // The right bar: its left half only, and nothing of the left bar's sector leaks into it.
  EXPECT_TRUE(Lit(40, 8));
  EXPECT_TRUE(Lit(40, 24));
  EXPECT_FALSE(Lit(56, 8));
  EXPECT_FALSE(Lit(56, 24));
}

}  // namespace
