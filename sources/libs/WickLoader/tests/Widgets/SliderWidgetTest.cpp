// The slider through the GUI manager: knob size and place, touches on the track and on the knob,
// drags, the progress form without a knob, set values with and without easing, and drawing.
//
// The screen (a plain container on layer 0) holds one slider at (20, 30), 100 x 10.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WickLoader/Widgets/SliderWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "video/Painter.h"

namespace {

constexpr auto D = PointerPhase::Down, M = PointerPhase::Move, U = PointerPhase::Up, C = PointerPhase::Cancel;

// Each test gets a fresh slider already attached to layer 0 and updated once with zero elapsed
// time. Handlers on the slider's four events write to one log, so a test checks which events fired
// and in what order by comparing a single string.
class SliderTest : public testkit::GuiFixture {
 protected:
  SliderTest() {
    screen_->SetSize({256, 192});
    layers_.SetLayerContent(0, screen_);
    layers_.ShowLayer(0, true, false);
    slider_->SetName(kiv::String("slider"));
    slider_->SetPosition({20, 30});
    slider_->SetSize({100, 10});
    const auto note = [this](const char* what) {
      return [this, what](std::shared_ptr<SliderWidget> s) {
        if (!log_.empty()) log_ += " ";
        log_ += what;
        // Logs the target in thousandths rather than the displayed value, so an easing still in
        // progress does not affect the entry. Adding 0.5 before the cast rounds: 70/90 gives 777.8
        // and is logged as 778.
        if (std::string(what) == "value") log_ += std::to_string(static_cast<int>(s->GetTargetValue() * 1000 + 0.5f));
      };
    };
    slider_->OnValueChanged->Connect(note("value"));
    slider_->OnPressed->Connect(note("pressed"));
    slider_->OnReleased->Connect(note("released"));
    slider_->OnCancelled->Connect(note("cancelled"));
    screen_->AddChild(slider_);
    gui_.Update(0);
  }
  // All touches share pointer id 1, so successive calls form one finger's gesture. No update runs
  // here; what a test sees right after a touch comes from the event itself.
  void Touch(PointerPhase phase, Vec2 at) { gui_.HandlePointerEvent(testkit::Touch(1, phase, at)); }

  std::shared_ptr<WidgetContainer> screen_ = std::make_shared<WidgetContainer>();
  std::shared_ptr<SliderWidget> slider_ = std::make_shared<SliderWidget>();
  std::string log_;
};

TEST_F(SliderTest, TheKnobIsAsThickAsTheTrackAndSlidesByTheValue) {
  EXPECT_EQ(slider_->GetKnobSize(), Vec2(10, 10));
  // The knob travels the track length minus its own: 100 - 10 = 90, so 0.5 puts it 45 from the
  // left edge.
  slider_->SetValue(0, 0.5f);
  EXPECT_EQ(slider_->GetKnobPosition(), Vec2(20 + 45, 30));
  slider_->SetKnobAspectRatio(3);
  EXPECT_EQ(slider_->GetKnobSize(), Vec2(30, 10));
  slider_->SetKnobAspectRatio(20);  // no longer than the track
  EXPECT_EQ(slider_->GetKnobSize(), Vec2(100, 10));
  // Vertical: the knob's height follows, value 1 puts it at the bottom.
  slider_->SetKnobAspectRatio(1);
  slider_->SetDirection(1);
  slider_->SetSize({10, 100});
  EXPECT_EQ(slider_->GetKnobSize(), Vec2(10, 10));
  slider_->SetValue(0, 1.0f);
  EXPECT_EQ(slider_->GetKnobPosition(), Vec2(20, 30 + 90));
}

TEST_F(SliderTest, TouchesOnTheTrackJumpAndOnTheKnobGrab) {
  struct Step {
    PointerPhase phase;
    float x;
  };
  struct Row {
    const char* what;
    float start;
    std::vector<Step> steps;
    const char* log;
    float value;
  } rows[] = {
      {"the far edge jumps to a touch on the track", 0, {{D, 100}, {U, 100}}, "pressed value778 released", 70.0f / 90},
      {"a touch on the knob keeps the value", 0.5f, {{D, 70}, {U, 70}}, "pressed released", 0.5f},
      {"the grabbed knob follows the finger", 0.5f, {{D, 70}, {M, 79}, {U, 79}}, "pressed value600 released", 0.6f},
      {"dragging past the end clamps",
       0.5f,
       {{D, 66}, {M, 200}, {M, 300}, {U, 300}},
       "pressed value1000 released",
       1.0f},
      {"moves outside the slider still drag", 0.5f, {{D, 66}, {M, 0}, {C, 0}}, "pressed value0 cancelled", 0.0f},
      {"a Down at the right edge is outside", 0.5f, {{D, 120}, {U, 120}}, "", 0.5f},
      {"a Down at the left edge is inside", 0.5f, {{D, 20}, {U, 20}}, "pressed value0 released", 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    slider_->SetValue(0, r.start);
    // The slider is shared by all rows and setting the start value may itself log an entry, so the
    // log is cleared afterwards.
    log_.clear();
    for (const Step& s : r.steps) Touch(s.phase, {s.x, 35});
    EXPECT_EQ(log_, r.log);
    EXPECT_FLOAT_EQ(slider_->GetValue(), r.value);
    EXPECT_FALSE(slider_->IsPressed());
  }
}

TEST_F(SliderTest, AProgressFormIgnoresDragsButReportsTouches) {
  slider_->SetKnobAspectRatio(0);
  EXPECT_EQ(slider_->GetKnobSize(), Vec2(0, 10));
  slider_->SetValue(0, 0.25f);
  // Drops the entry logged by setting 0.25, leaving just what the touches cause.
  log_.clear();
  Touch(D, {100, 35});
  Touch(M, {110, 35});
  Touch(U, {110, 35});
  EXPECT_EQ(log_, "pressed released");
  EXPECT_EQ(slider_->GetValue(), 0.25f);
}

TEST_F(SliderTest, AKnobAsLongAsTheTrackGivesZeroNotNaN) {
  slider_->SetKnobAspectRatio(10);  // 100 x 10: no room to move
  slider_->SetValue(0, 0.5f);
  // The distance from the knob's corner is about 100.4 (99.9 across, 9.9 down), just over the knob
  // length of 100, although the point lies within the knob's rectangle.
  Touch(D, {119.9f, 39.9f});  // more than one knob length from the corner (20, 30): the track
  EXPECT_EQ(slider_->GetValue(), 0.0f);
  // Back to 0.5, so that the grab below has to change the value to reach 0.
  slider_->SetValue(0, 0.5f);
  Touch(U, {119.9f, 39.9f});
  Touch(D, {21, 35});  // on the knob: grabbed
  Touch(M, {60, 35});
  EXPECT_EQ(slider_->GetValue(), 0.0f);
  Touch(U, {60, 35});
}

TEST_F(SliderTest, SetValueClampsEasesAndSkipsTheValueAlreadySet) {
  slider_->SetValue(0, 1.5f);
  EXPECT_EQ(slider_->GetValue(), 1.0f);
  EXPECT_EQ(log_, "value1000");
  slider_->SetValue(300, 1.0f);
  EXPECT_EQ(log_, "value1000");  // already set: nothing
  slider_->SetValue(0, -2.0f);
  slider_->SetValue(400, 1.0f);
  gui_.Update(200);
  // Half the time covers three quarters of the way, so the easing slows towards its end; a linear
  // one would give 0.5 here.
  EXPECT_FLOAT_EQ(slider_->GetValue(), 0.75f);
  gui_.Update(200);
  EXPECT_EQ(slider_->GetValue(), 1.0f);
  EXPECT_EQ(log_, "value1000 value0 value1000");
  // A clone stands at the value set, with no touch and its own events.
  slider_->SetValue(400, 0.5f);
  // A quarter of the way through the easing, so the clone's 0.5 has to come from the target and
  // not from the displayed value.
  gui_.Update(100);
  const auto copy = std::static_pointer_cast<SliderWidget>(slider_->Clone());
  EXPECT_EQ(copy->GetValue(), 0.5f);
  EXPECT_EQ(copy->GetKnobSize(), Vec2(10, 10));
  EXPECT_NE(copy->OnValueChanged, slider_->OnValueChanged);
}

TEST_F(SliderTest, WithoutImagesTheTrackIsAFlatQuadPressedBrighter) {
  // The unpressed pass must come first, because the touch stays down until after the loop.
  for (const bool pressed : {false, true}) {
    if (pressed) Touch(D, {100, 35});
    kiv::video::Painter painter(5000, 100, 100);
    gui_.Render(painter, 0);
    const testkit::PainterRecord record(painter);
    // A single command means that the knob draws nothing without an image.
    ASSERT_EQ(record.commands.size(), 1u);
    const auto& quad = record.commands[0];
    EXPECT_EQ(quad.vertices[0].Argb(), pressed ? 0xFF00FF00u : 0xFF00AA00u);
    // Recorded vertices are in scaled pixels, so the slider's edges (20, 120 and 40) are
    // multiplied by the pixel scale.
    EXPECT_FLOAT_EQ(quad.MinX(), 20 * gui_.pixelScale);
    EXPECT_FLOAT_EQ(quad.MaxX(), 120 * gui_.pixelScale);
    EXPECT_FLOAT_EQ(quad.MaxY(), 40 * gui_.pixelScale);
  }
  Touch(U, {100, 35});
}

}  // namespace
