#pragma once
// ForwardedTouch: how the scrolling containers (scroll, page and cover flow) share one finger with
// their children. On Down the container captures the touch and keeps a copy of it, which it hands
// to the children, so a button in a list can be pressed. Until the finger has moved more than
// kDragThreshold along the scroll axis the moves go to the children as well; past it the children
// get a Cancel, see nothing more of that touch, and the container drags its content.
//
// The copy has a phase only while a touch is being forwarded (`forwarding`); a copy without one
// drops every phase but Down.
#include <cmath>

#include "WickLoader/PointerEvent.h"
#include "WickLoader/Widgets/WidgetContainer.h"

class ForwardedTouch {
 public:
  // A move of exactly this length along the axis is still a tap.
  static constexpr float kDragThreshold = 4.0f;

  // Whether the owner looks at the event at all: not without children, not when the owner is to
  // be skipped or another live widget holds the touch, and not for another finger while one is
  // down.
  bool Admits(const WidgetContainer& owner, const PointerEvent& event) const;
  // A Down inside the owner while no finger is down: the owner captures the touch and is pressed.
  // Answers whether it did.
  bool Press(WidgetContainer& owner, PointerEvent& event);
  // Whether the event is a Move or Down that the owner itself holds.
  static bool HeldBy(const WidgetContainer& owner, const PointerEvent& event);

  // Takes an incoming event into the copy: a Down replaces the copy (without capture, skip widget
  // and exclusive flag); another phase becomes the copy's phase with its position, and is dropped
  // (false) while nothing is being forwarded.
  bool Take(const PointerEvent& event);
  // Hands the copy to the owner's children; an Up or Cancel ends the forwarding.
  void Deliver(WidgetContainer& owner);
  // Take and Deliver.
  void Forward(WidgetContainer& owner, const PointerEvent& event);
  // Press, and the Down forwarded when it pressed.
  void PressAndForward(WidgetContainer& owner, PointerEvent& event) {
    if (Press(owner, event)) Forward(owner, event);
  }
  // The children get a Cancel at the position and nothing more of this touch.
  void CancelChildren(WidgetContainer& owner, Vec2 at);

  // A held Move while not dragging: beyond the threshold along the axis (Down position to this
  // position) dragging starts and the children get a Cancel (true); a shorter one is passed on
  // with `forward` (event); a move outside the owner while pressed, or while not pressed, goes
  // nowhere.
  template <class Forward>
  bool MoveBeforeDrag(WidgetContainer& owner, const PointerEvent& event, bool vertical, Forward forward) {
    if (!pressed || !owner.ContainsClosed(event.Position())) return false;
    const Vec2 moved = event.Position() - event.positions[static_cast<int>(PointerPhase::Down)];
    if (std::fabs(vertical ? moved.y : moved.x) > kDragThreshold) {
      dragging = true;
      CancelChildren(owner, event.Position());
      return true;
    }
    forward(event);
    return false;
  }
  // The same, a short move forwarded as it is.
  bool MoveBeforeDrag(WidgetContainer& owner, const PointerEvent& event, bool vertical) {
    return MoveBeforeDrag(owner, event, vertical, [&](const PointerEvent& e) { Forward(owner, e); });
  }

  // The whole touch handling of a container that gives a drag to `drag` (event: a held Move while
  // dragging) and a held Up or Cancel to `release` (event) before forwarding it; the press and the
  // drag end after the forwarding. The owner stays alive meanwhile.
  template <class Drag, class Release>
  void Handle(WidgetContainer& owner, PointerEvent& event, bool vertical, Drag drag, Release release) {
    if (!Admits(owner, event)) return;
    const std::shared_ptr<Widget> keep = owner.weak_from_this().lock();
    switch (event.phase) {
      case PointerPhase::Down:
        PressAndForward(owner, event);
        break;
      case PointerPhase::Move:
        if (!HeldBy(owner, event)) return;
        if (dragging) {
          drag(event);
        } else {
          MoveBeforeDrag(owner, event, vertical);
        }
        break;
      case PointerPhase::Up:
      case PointerPhase::Cancel:
        if (!HeldBy(owner, event)) return;
        release(event);
        Forward(owner, event);
        dragging = false;
        pressed = false;
        break;
    }
  }

  PointerEvent copy;
  bool forwarding = false;
  bool pressed = false;
  bool dragging = false;
};
