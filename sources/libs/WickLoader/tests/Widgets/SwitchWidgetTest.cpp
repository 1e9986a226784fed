// The switch through the GUI manager: drags that turn it on or off or glide the knob back, the
// glide over updates, SetOn, IsEnabled as the on state (an off switch still takes touches), and
// the side texts placed beside the knob with their margins.
//
// The screen holds one switch at (20, 30), 40 x 10: a 10 x 10 knob over a 30-unit run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TextKit.h"
#include "WickLoader/Widgets/SwitchWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "text/PainterTextAdapter.h"
#include "text/TextRenderer.h"
#include "video/Painter.h"

namespace {

constexpr auto D = PointerPhase::Down, M = PointerPhase::Move, U = PointerPhase::Up;

void Place(WidgetContainer& screen, const std::shared_ptr<SwitchWidget>& s) {
  s->SetName(kiv::String("switch"));
  s->SetPosition({20, 30});
  s->SetSize({40, 10});
  screen.AddChild(s);
}

class SwitchTest : public testkit::GuiFixture {
 protected:
  SwitchTest() {
    screen_->SetSize({256, 192});
    layers_.SetLayerContent(0, screen_);
    layers_.ShowLayer(0, true, false);
    Place(*screen_, sw_);
    sw_->OnSwitched->Connect([this](std::shared_ptr<SwitchWidget> s) { log_ += s->IsOn() ? "on " : "off "; });
    gui_.Update(0);
  }
  void Touch(PointerPhase phase, Vec2 at) { gui_.HandlePointerEvent(testkit::Touch(1, phase, at)); }
  // Grabs the knob at its corner and drags it to value v.
  void DragTo(float v) {
    const Vec2 knob = sw_->GetKnobPosition();
    Touch(D, knob);
    const Vec2 to{20 + 30 * v, 30};
    Touch(M, to);
    Touch(U, to);
  }

  std::shared_ptr<WidgetContainer> screen_ = std::make_shared<WidgetContainer>();
  std::shared_ptr<SwitchWidget> sw_ = std::make_shared<SwitchWidget>();
  std::string log_;
};

TEST_F(SwitchTest, ReleasingTheKnobSwitchesPastTheThresholdsOrGlidesBack) {
  struct Row {
    bool on;
    float dragged;
    const char* log;
    bool after;
  } rows[] = {
      {false, 0.8f, "on ", true}, {false, 0.75f, "", false}, {false, 0.5f, "", false},
      {true, 0.3f, "", true},     {true, 0.25f, "", true},   {true, 0.2f, "off ", false},
  };
  for (const Row& r : rows) {
    sw_->SetOn(r.on);
    for (int i = 0; i < 60; ++i) gui_.Update(10);  // glide to rest
    ASSERT_FLOAT_EQ(sw_->GetValue(), r.on ? 1.0f : 0.0f);
    log_.clear();
    DragTo(r.dragged);
    EXPECT_FLOAT_EQ(sw_->GetTargetValue(), r.dragged) << r.dragged;
    EXPECT_EQ(log_, r.log) << r.dragged;
    EXPECT_EQ(sw_->IsOn(), r.after) << r.dragged;
    EXPECT_TRUE(sw_->IsGliding());
    for (int i = 0; i < 60; ++i) gui_.Update(10);
    EXPECT_FALSE(sw_->IsGliding());
    EXPECT_FLOAT_EQ(sw_->GetValue(), r.after ? 1.0f : 0.0f) << r.dragged;
  }
}

TEST_F(SwitchTest, TheGlideEasesInAndOutOver250Ms) {
  DragTo(0.8f);
  ASSERT_TRUE(sw_->IsOn());
  // The knob's target goes 0.8 -> 1 along t²/2 then the mirror, t = 2 x elapsed / 250.
  const float expected[] = {0.8f + 0.2f * 0.08f, 0.8f + 0.2f * 0.32f, 0.8f + 0.2f * 0.68f, 0.8f + 0.2f * 0.92f, 1.0f};
  for (const float e : expected) {
    gui_.Update(50);
    EXPECT_NEAR(sw_->GetTargetValue(), e, 1e-5);
  }
  EXPECT_TRUE(sw_->IsGliding());  // reaching 250 is not yet past it
  gui_.Update(1);
  EXPECT_FALSE(sw_->IsGliding());
  EXPECT_EQ(sw_->GetTargetValue(), 1.0f);
}

TEST_F(SwitchTest, SetOnRaisesOnlyForAChange) {
  sw_->SetOn(false);
  EXPECT_EQ(log_, "");
  sw_->SetOn(true);
  sw_->SetOn(true);
  EXPECT_EQ(log_, "on ");
  EXPECT_TRUE(sw_->IsGliding());
}

TEST_F(SwitchTest, IsEnabledIsTheOnStateAndAnOffSwitchStillTakesTouches) {
  EXPECT_FALSE(sw_->IsEnabled());
  EXPECT_TRUE(sw_->GetEnabledFlag());
  DragTo(1.0f);
  EXPECT_TRUE(sw_->IsOn());
  EXPECT_TRUE(sw_->IsEnabled());
  sw_->SetEnabled(false);
  EXPECT_TRUE(sw_->IsEnabled());
  const auto copy = std::static_pointer_cast<SwitchWidget>(sw_->Clone());
  EXPECT_TRUE(copy->IsOn());
  EXPECT_FALSE(copy->IsGliding());
  EXPECT_NE(copy->OnSwitched, sw_->OnSwitched);
}

class SwitchTextTest : public wick_test::TextGuiFixture {};

TEST_F(SwitchTextTest, TheSideTextsSitBesideTheKnobByTheirMargins) {
  auto screen = std::make_shared<WidgetContainer>();
  screen->SetSize({256, 192});
  layers_.SetLayerContent(0, screen);
  layers_.ShowLayer(0, true, false);
  auto sw = std::make_shared<SwitchWidget>();
  Place(*screen, sw);
  sw->SetTextStyle(SwitchWidget::Off, Style());
  sw->SetTextStyle(SwitchWidget::On, Style());
  sw->margins = {10, 6};
  for (const float scale : {10.0f, 5.0f}) {
    gui_.pixelScale = scale;
    for (const std::uint32_t side : {SwitchWidget::Off, SwitchWidget::On}) {
      sw->SetText(SwitchWidget::Off, side == SwitchWidget::Off ? kiv::String("OFF") : kiv::String());
      sw->SetText(SwitchWidget::On, side == SwitchWidget::On ? kiv::String("ON") : kiv::String());
      sw->SetValue(0, 0.5f);  // knob at 35 to 45
      gui_.Update(0);
      kiv::video::Painter painter(5000, 100, 100);
      gui_.Render(painter, 0);
      const testkit::PainterRecord record(painter);
      float minX = 1e9f, maxX = -1e9f;
      for (const auto& c : record.commands) {
        if (record.MaterialOf(c).variantKey != kTextKey) continue;
        minX = std::min(minX, c.MinX());
        maxX = std::max(maxX, c.MaxX());
      }
      ASSERT_LT(minX, maxX) << scale;
      // The same text drawn by the renderer alone with its pen at 0: the glyphs' extent from the
      // pen, and the text's measured width.
      kiv::TextRenderer reference;
      reference.style = Style().MakeRenderParams(10);
      const char* text = side == SwitchWidget::Off ? "OFF" : "ON";
      kiv::video::Painter alone(5000, 100, 100);
      kiv::video::PainterTextAdapter adapter(alone);
      reference.DrawText(adapter, text, 0, 0, 4, -1);
      const testkit::PainterRecord drawn(alone);
      float from = 1e9f, to = -1e9f;
      for (const auto& c : drawn.commands) {
        from = std::min(from, c.MinX());
        to = std::max(to, c.MaxX());
      }
      const float width = reference.MeasureText(text, -1).width;
      if (side == SwitchWidget::Off) {
        // The pen 10 pixels right of the knob's right edge.
        EXPECT_NEAR(minX - from, 45 * scale + 10, 0.01f) << scale;
      } else {
        // The text's measured end 6 pixels left of the knob's left edge.
        EXPECT_NEAR(maxX - to + width, 35 * scale - 6, 0.01f) << scale;
      }
    }
  }
}

}  // namespace
