/*
 * Turns the slider's continuous value into a two-state switch. The slider base handles the drag;
 * on release the value is compared with the two thresholds, and either the state changes or the
 * knob is sent back. A glide only records its end points and clock, and Update then feeds eased
 * values to the slider frame by frame. Both texts are drawn after the slider and placed from the
 * knob's position, so they need no animation of their own.
 */
#include "WickLoader/Widgets/SwitchWidget.h"

#include <algorithm>
#include <limits>

#include "WickLoader/GUIManager.h"
#include "text/PainterTextAdapter.h"
#include "video/Painter.h"

namespace {

// Left-aligned, the point being the text's top: the vertical arithmetic below centres the text's
// height on the knob, which a point on the first line's baseline would not (the text would sit
// above the knob's middle and mostly outside the switch's clip).
constexpr std::uint32_t kTextFlags = 4 | kiv::kTextAlignTop;
// No wrapping.
constexpr float kNoWrap = -1.0f;

}  // namespace

void SwitchWidget::Glide(float from, float to) {
  animating_ = true;
  elapsed_ = 0;
  duration_ = kGlideMs;
  from_ = from;
  to_ = to;
}

void SwitchWidget::SetOn(bool on) {
  if (on == on_) return;
  on_ = on;
  OnSwitched->Raise(std::static_pointer_cast<SwitchWidget>(weak_from_this().lock()));
  // Reads on_ again instead of `on`: if a listener of OnSwitched flips the switch back, the glide
  // still ends at the latest state.
  Glide(value_.current, on_ ? 1.0f : 0.0f);
}

// The mask maps every index onto 0 or 1 (2 becomes 0), so the array is never overrun.
void SwitchWidget::SetTextStyle(std::uint32_t index, const TextStyle& style) { textStyles_[index & 1u] = style; }

void SwitchWidget::SetText(std::uint32_t index, const kiv::String& text) { texts_[index & 1u] = text; }

void SwitchWidget::HandlePointerEvent(PointerEvent& event) {
  if (event.skip.get() == this) return;
  // Keeps the widget alive to the end of the call, even if a listener drops the last other
  // reference.
  const std::shared_ptr<Widget> self = weak_from_this().lock();
  SliderWidget::HandlePointerEvent(event);
  const std::shared_ptr<Widget> holder = event.capture.lock();
  // A release captured by another widget is not this switch's; one that nobody holds is still
  // handled.
  if (holder && holder.get() != this) return;
  if (event.phase != PointerPhase::Up) return;
  const float v = value_.target;
  // The gap between the thresholds keeps the old state: released at 0.3, an on switch glides back
  // to 1 and an off switch to 0.
  if (on_ && v < kTurnOff) {
    SetOn(false);
  } else if (!on_ && v > kTurnOn) {
    SetOn(true);
  } else {
    Glide(v, on_ ? 1.0f : 0.0f);
  }
}

void SwitchWidget::Update(std::uint32_t ms) {
  SliderWidget::Update(ms);
  if (!animating_) return;
  // Saturates instead of wrapping, because a wrapped clock would restart the glide.
  elapsed_ = ms > std::numeric_limits<std::uint32_t>::max() - elapsed_ ? std::numeric_limits<std::uint32_t>::max()
                                                                       : elapsed_ + ms;
  // t runs from 0 to 2 so that each half of the curve spans 1. Of 250 ms, 50 gives t = 0.4 and e =
  // 0.08, 125 gives e = 0.5, and 200 gives t = 1.6 and e = 0.92.
  const float t = std::min(static_cast<float>(elapsed_) / static_cast<float>(duration_), 1.0f) * 2.0f;
  const float e = t < 1.0f ? t * t / 2.0f : -((t - 2.0f) * (t - 2.0f) - 2.0f) / 2.0f;
  SetValue(kGlideMs, from_ + e * (to_ - from_));
  // The frame that passes the duration is the last.
  animating_ = elapsed_ <= duration_;
}

void SwitchWidget::DrawText(kiv::video::Painter& painter, std::uint32_t index) {
  const kiv::String& text = texts_[index];
  if (text.IsEmpty()) return;
  const kiv::TextRenderStyle params = textStyles_[index].MakeRenderParams(size_.y);
  if (!params.face) return;
  textContext_.style = params;
  const kiv::TextSize measured = textContext_.MeasureText(text.CStr(), kNoWrap);
  const float ps = PixelScale();
  const Vec2 knob = GetKnobPosition();
  // Works in pixels: the knob is scaled, the margins are not. With ps 2, knob.x 10, knob width 20
  // and margins of 5, the off text starts at 20 + 40 + 5 = 65; an on text 30 wide starts at -15
  // and ends at 15, 5 before the knob.
  const float x =
      index == Off ? ps * knob.x + ps * knobSize_.x + margins[Off] : ps * knob.x - (measured.width + margins[On]);
  const float y = ps * knob.y + (ps * knobSize_.y - measured.height) * 0.5f;
  const GUIManager* gui = GUIManager::Instance();
  painter.SetMaterial(textMaterial.HasTechnique() || !gui ? textMaterial : gui->textMaterial);
  kiv::video::PainterTextAdapter adapter(painter);
  textContext_.DrawText(adapter, text.CStr(), x, y, kTextFlags, kNoWrap);
}

void SwitchWidget::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  const float ps = PixelScale();
  const Vec2 at = GetGlobalPosition();
  const std::uint8_t before = PushClip(painter, at * ps, (at + size_) * ps);
  SliderWidget::Render(painter, ms);
  DrawText(painter, Off);
  DrawText(painter, On);
  PopClip(painter, before);
}

// The glide's clock and end points are not copied, and the copy has its own OnSwitched without
// this switch's listeners.
std::shared_ptr<Widget> SwitchWidget::Clone() const {
  auto copy = std::make_shared<SwitchWidget>();
  CopySlider(*copy);
  copy->texts_ = texts_;
  copy->on_ = on_;
  copy->margins = margins;
  copy->textStyles_ = textStyles_;
  copy->textMaterial = textMaterial;
  copy->textContext_.style = textContext_.style;
  return copy;
}
