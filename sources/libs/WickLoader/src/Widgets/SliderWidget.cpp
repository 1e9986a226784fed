/*
 * Holds one value in [0, 1] as a tween and derives the knob's position from it. Touches are mapped
 * to a fraction of the free travel, which is the track length less the knob length, and go through
 * SetValue, which also raises the change event. Update advances the shown value, and Render places
 * the knob and the fill by it. The knob size depends on the slider's size, direction and aspect
 * ratio, so a change to one of them recomputes it.
 */
#include "WickLoader/Widgets/SliderWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/LayoutAxis.h"
#include "core/FloatCompare.h"
#include "video/Painter.h"

namespace {

constexpr std::uint8_t kColourMode = 2;

// [0, 1]; NaN counts as 0.
float Clamp01(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

}  // namespace

std::shared_ptr<SliderWidget> SliderWidget::Self() {
  return std::static_pointer_cast<SliderWidget>(weak_from_this().lock());
}

void SliderWidget::UpdateKnobSize() {
  knobSize_ = size_;
  if (IsVertical(direction_)) {
    knobSize_.y = std::min(size_.y, size_.x * knobAspectRatio_);
  } else {
    // A slider of 200 x 20 with ratio 1.5 gets a knob 30 long. With ratio 15 the length would be
    // 300 and stops at 200, which leaves no travel.
    knobSize_.x = std::min(size_.x, size_.y * knobAspectRatio_);
  }
}

void SliderWidget::SetDirection(std::int32_t direction) {
  direction_ = direction;
  UpdateKnobSize();
}

void SliderWidget::SetKnobAspectRatio(float ratio) {
  if (ratio == knobAspectRatio_) return;
  knobAspectRatio_ = ratio;
  UpdateKnobSize();
}

void SliderWidget::SetSize(Vec2 size) {
  Widget::SetSize(size);
  UpdateKnobSize();
}

float SliderWidget::TrackLength() const { return Along(size_, direction_); }
float SliderWidget::KnobLength() const { return Along(knobSize_, direction_); }

Vec2 SliderWidget::GetKnobPosition() const {
  Vec2 k = GetGlobalPosition();
  // Uses the shown value, so the knob moves during an ease. A track of 200, a knob of 20 and a
  // value of 0.5 put its corner 90 along the track.
  Along(k, direction_) += (TrackLength() - KnobLength()) * value_.current;
  return k;
}

void SliderWidget::SetValue(std::uint32_t ms, float v) {
  v = Clamp01(v);
  // Compared with the target and not the shown value, so repeating a call during an ease neither
  // restarts it nor raises the event.
  if (v == value_.target) return;
  value_.duration = static_cast<std::int32_t>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max()));
  if (ms == 0) {
    value_.elapsed = 0;
    value_.running = false;
  }
  value_.SetTarget(v);
  OnValueChanged->Raise(Self());
}

void SliderWidget::Update(std::uint32_t ms) {
  value_.Advance(static_cast<std::int32_t>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max())));
}

void SliderWidget::HandlePointerEvent(PointerEvent& event) {
  if (event.skip.get() == this) return;
  const std::shared_ptr<Widget> holder = event.capture.lock();
  if (holder && holder.get() != this) return;
  const Vec2 p = event.Position();
  const Vec2 at = GetGlobalPosition();
  if (!holder) {
    // Left and top edges inside, right and bottom outside.
    if (!HitTest(p)) return;
    // Once captured, the touch skips the hit test, so a drag goes on outside the slider's
    // rectangle.
    event.capture = weak_from_this();
  }
  // Keeps the slider alive while listeners run; members are still used after OnPressed returns.
  const std::shared_ptr<SliderWidget> self = Self();
  const float track = TrackLength(), knob = KnobLength();
  float next = 0.0f;
  switch (event.phase) {
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      pressed_ = false;
      (event.phase == PointerPhase::Up ? OnReleased : OnCancelled)->Raise(self);
      return;
    case PointerPhase::Down: {
      pressed_ = true;
      OnPressed->Raise(self);
      // A knob without length reports the press but leaves the value alone.
      if (knob == 0.0f) return;
      const Vec2 corner = GetKnobPosition();
      // Measured as a distance from the knob's top-left corner, with the knob's length as the
      // radius.
      if ((p - corner).Length() <= knob) {
        // The finger took the knob: it keeps the finger at this offset while dragging.
        grabOffset_ = p - corner;
        return;
      }
      // A touch that misses the knob has no grab offset. With a track of 200 and a knob of 20,
      // touching at 110 gives (110 - 20) / 180 = 0.5.
      grabOffset_ = {};
      // The knob's far edge jumps to the finger. A knob as long as the track leaves no room to
      // move: value 0.
      next = kiv::NearlyEqual(track, knob) ? 0.0f : (Along(p - at, direction_) - knob) / (track - knob);
      break;
    }
    case PointerPhase::Move:
      // Taking off the grab offset keeps the same point of the knob under the finger: held 5 into
      // a knob of 20 on a track of 200, a finger at 95 gives 90 / 180 = 0.5.
      if (knobSize_.x == 0.0f || knobSize_.y == 0.0f) return;
      // As a touch on the track does, a knob as long as the track gives value 0.
      next = kiv::NearlyEqual(track, knob) ? 0.0f : Along(p - at - grabOffset_, direction_) / (track - knob);
      break;
  }
  // Clamped before the comparison, so a finger moving on beyond an end raises no further change
  // events.
  next = Clamp01(next);
  if (next != value_.target) SetValue(0, next);
}

void SliderWidget::Render(kiv::video::Painter& painter, std::uint32_t) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  const Vec2 at = GetGlobalPosition();
  SpriteDesc* track = nullptr;
  // A pressed slider without a pressed image falls back to the normal one, and without either a
  // flat rectangle is filled.
  if (pressed_ && pressedBackground_.bank) {
    track = &pressedBackground_;
  } else if (normalBackground_.bank) {
    track = &normalBackground_;
  }
  if (track) {
    gui->DrawSprite(painter, *track, at, size_);
  } else {
    // FillRect gets coordinates multiplied by the pixel scale, while DrawSprite is given them
    // unscaled.
    const float k = PixelScale();
    const std::uint32_t colour = pressed_ ? kPressedTrackColour : kTrackColour;
    painter.FillRect(
        kiv::video::PainterVertex{at.x * k, at.y * k, 0, 0, 0, colour, kColourMode},
        kiv::video::PainterVertex{(at.x + size_.x) * k, (at.y + size_.y) * k, 0, 0, 0, colour, kColourMode});
  }
  const Vec2 knob = GetKnobPosition();
  // A pressed slider shows the normal knob over the pressed one.
  if (pressed_) gui->DrawSprite(painter, pressedKnob_, knob, knobSize_);
  gui->DrawSprite(painter, normalKnob_, knob, knobSize_);
  if (fillBackground_.bank) {
    // Reaches only to the knob's near edge, so its length is 0 at value 0.
    const Vec2 fill = IsVertical(direction_) ? Vec2{size_.x, knob.y - at.y} : Vec2{knob.x - at.x, size_.y};
    gui->DrawSprite(painter, fillBackground_, at, fill);
  }
}

void SliderWidget::CopySlider(SliderWidget& copy) const {
  copy.CopyBase(*this);
  copy.knobAspectRatio_ = knobAspectRatio_;
  // Copied with the ratio and direction because these assignments bypass the setters that
  // recompute it.
  copy.knobSize_ = knobSize_;
  copy.direction_ = direction_;
  copy.normalKnob_ = normalKnob_;
  copy.normalBackground_ = normalBackground_;
  copy.pressedKnob_ = pressedKnob_;
  copy.pressedBackground_ = pressedBackground_;
  copy.fillBackground_ = fillBackground_;
  copy.value_.duration = value_.duration;
  // The clone starts at rest on the target: a slider easing from 0.2 to 0.8 yields a clone that
  // shows 0.8.
  copy.value_.from = copy.value_.current = copy.value_.target = value_.target;
  copy.value_.elapsed = 0;
  copy.value_.running = false;
}

std::shared_ptr<Widget> SliderWidget::Clone() const {
  auto copy = std::make_shared<SliderWidget>();
  CopySlider(*copy);
  return copy;
}
