#pragma once
// PopupStackContainer: the stack of pop-ups on the pop-up layer. Pop-ups lie on top of each other
// like any stack, but only the top-most one (the last child) is offered touches: a pop-up covered
// by another never reacts.
#include "WickLoader/Widgets/StackContainer.h"

class PopupStackContainer : public StackContainer {
  DECLARE_TYPE_IDENTITY(PopupStackContainer, "PopupStackContainer", StackContainer)

 public:
  PopupStackContainer() = default;

  // Nothing when the event must skip this container or another widget holds it, or when the
  // container clips events and the touch lies outside it; otherwise only the last child gets it.
  void RoutePointer(PointerEvent& event);
  void HandlePointerEvent(PointerEvent& event) override { RoutePointer(event); }
};
