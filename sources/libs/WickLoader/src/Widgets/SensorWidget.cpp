/*
 * Follows one touch by means of the event's capture: Press claims it, and from then on moves, a
 * release or a cancel are handled as part of that touch. State and positions are updated before
 * the matching event is raised, so listeners read current values. Update and Render hand the frame
 * on to listeners, and Update first brings the state in line with the enabled flag.
 */
#include "WickLoader/Widgets/SensorWidget.h"

namespace {

// Closed on all sides.
bool InsideClosed(Vec2 p, Vec2 corner, Vec2 size) {
  return corner.x <= p.x && p.x <= corner.x + size.x && corner.y <= p.y && p.y <= corner.y + size.y;
}

}  // namespace

SensorWidget::SensorWidget() = default;

void SensorWidget::GrowTouchArea(const Margins& grow, Vec2& position, Vec2& size) {
  // The size is saved because each factor applies to the size before growth: a width of 100 with
  // left 0.1 and right 0.2 becomes 130, starting 10 further left.
  const float w = size.x, h = size.y;
  if (grow.left > 0.0f) {
    position.x -= w * grow.left;
    size.x += w * grow.left;
  }
  if (grow.right > 0.0f) size.x += w * grow.right;
  if (grow.top > 0.0f) {
    position.y -= h * grow.top;
    size.y += h * grow.top;
  }
  if (grow.bottom > 0.0f) size.y += h * grow.bottom;
}

void SensorWidget::GetTouchArea(Vec2& position, Vec2& size) const {
  position = GetGlobalPosition();
  size = size_;
  GrowTouchArea(touchGrow, position, size);
}

void SensorWidget::Track(Vec2 at, Vec2 corner) {
  touchGlobal_ = at;
  // Relative to the corner of the grown area: with 10 added on the left, a touch on the widget's
  // own left edge has x = 10.
  touchLocal_ = at - corner;
}

void SensorWidget::Press(PointerEvent& event, const std::shared_ptr<SensorWidget>& self, Vec2 at, Vec2 corner,
                         Vec2 size) {
  if (!InsideClosed(at, corner, size)) return;
  event.capture = self;
  if (!multiTouch) event.exclusive = 1;
  state_ = Pressed;
  pressGlobal_ = at;
  pressLocal_ = at - corner;
  Track(at, corner);
  OnPressed->Raise(self);
}

void SensorWidget::HandlePointerEvent(PointerEvent& event) {
  if (event.skip.get() == this) return;
  const std::shared_ptr<Widget> holder = event.capture.lock();
  // A touch captured by another widget is left alone. An expired capture locks to null and counts
  // as free.
  if (holder && holder.get() != this) return;
  const auto phase = static_cast<std::int32_t>(event.phase);
  if (phase < 0 || phase > 3) return;
  // Held while the events run: a listener may take the sensor out of its tree.
  const auto self = std::static_pointer_cast<SensorWidget>(weak_from_this().lock());
  const bool held = holder != nullptr;
  Vec2 corner, size;
  GetTouchArea(corner, size);
  const Vec2 at = event.Position();
  switch (event.phase) {
    case PointerPhase::Down:
      Press(event, self, at, corner, size);
      break;
    case PointerPhase::Move:
      if (!held) {
        if (interceptCursor) Press(event, self, at, corner, size);
        break;
      }
      Track(at, corner);
      OnMoved->Raise(self);
      // The move that leaves the area still raises OnMoved. Then, without captureCursor, the touch
      // is given up and its later release is ignored, unless interceptCursor lets it press again
      // by sliding back in.
      if (InsideClosed(at, corner, size) || captureCursor) break;
      event.capture.reset();
      event.exclusive = 0;
      state_ = Idle;
      OnCancelled->Raise(self);
      break;
    case PointerPhase::Up:
      if (!held) break;
      state_ = Idle;
      Track(at, corner);
      // Flipped before OnReleased, so listeners of either event already read the new value.
      if (isCheckBox) checked_ = checked_ == 0 ? 1 : 0;
      OnReleased->Raise(self);
      if (isCheckBox) OnCheckedChanged->Raise(self);
      break;
    case PointerPhase::Cancel:
      if (!held) break;
      state_ = Idle;
      Track(at, corner);
      OnCancelled->Raise(self);
      break;
  }
}

void SensorWidget::Update(std::uint32_t ms) {
  const bool enabled = IsEnabled();
  // A sensor disabled while pressed matches neither branch; it turns Disabled on the first update
  // after its touch has ended.
  if (!enabled && state_ == Idle) {
    state_ = Disabled;
  } else if (enabled && state_ == Disabled) {
    state_ = Idle;
  }
  const std::shared_ptr<Widget> self = weak_from_this().lock();
  OnUpdate->Raise(static_cast<std::int32_t>(ms));
}

void SensorWidget::Render(kiv::video::Painter& painter, std::uint32_t) {
  const std::shared_ptr<Widget> self = weak_from_this().lock();
  OnRender->Raise(painter);
}

std::shared_ptr<Widget> SensorWidget::Clone() const {
  auto copy = std::make_shared<SensorWidget>();
  copy->CopyBase(*this);
  copy->captureCursor = captureCursor;
  copy->interceptCursor = interceptCursor;
  copy->multiTouch = multiTouch;
  copy->isCheckBox = isCheckBox;
  return copy;
}
