#include "WickLoader/Widgets/ForwardedTouch.h"

bool ForwardedTouch::Admits(const WidgetContainer& owner, const PointerEvent& event) const {
  if (owner.GetChildCount() == 0) return false;
  if (event.skip.get() == &owner) return false;
  if (const std::shared_ptr<Widget> holder = event.capture.lock(); holder && holder.get() != &owner) return false;
  return !(pressed && event.id != copy.id);
}

bool ForwardedTouch::Press(WidgetContainer& owner, PointerEvent& event) {
  if (pressed || !owner.ContainsClosed(event.Position())) return false;
  event.capture = owner.weak_from_this();
  pressed = true;
  return true;
}

bool ForwardedTouch::HeldBy(const WidgetContainer& owner, const PointerEvent& event) {
  return event.capture.lock().get() == &owner;
}

bool ForwardedTouch::Take(const PointerEvent& event) {
  if (event.phase == PointerPhase::Down) {
    copy = event;
    copy.capture.reset();
    copy.skip.reset();
    copy.exclusive = 0;
    forwarding = true;
    return true;
  }
  if (!forwarding) return false;
  copy.phase = event.phase;
  copy.Position() = event.Position();
  return true;
}

void ForwardedTouch::Deliver(WidgetContainer& owner) {
  owner.DeliverForwarded(copy);
  if (copy.phase == PointerPhase::Up || copy.phase == PointerPhase::Cancel) forwarding = false;
}

void ForwardedTouch::Forward(WidgetContainer& owner, const PointerEvent& event) {
  if (Take(event)) Deliver(owner);
}

void ForwardedTouch::CancelChildren(WidgetContainer& owner, Vec2 at) {
  copy.phase = PointerPhase::Cancel;
  copy.Position() = at;
  owner.DeliverForwarded(copy);
  forwarding = false;
}
