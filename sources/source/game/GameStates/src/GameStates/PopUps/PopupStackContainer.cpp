/*
 * Hands a pointer event to the last child once the skip, capture and clip checks pass; covered
 * children get nothing, even if the top one ignores it.
 */
#include "GameStates/PopUps/PopupStackContainer.h"

#include "WickLoader/PointerEvent.h"

void PopupStackContainer::RoutePointer(PointerEvent& event) {
  if (event.skip.get() == this) return;
  if (const std::shared_ptr<Widget> holder = event.capture.lock(); holder && holder.get() != this) return;
  if (GetClipChildrenEvents()) {
    const Vec2 p = event.Position();
    const Vec2 g = GetGlobalPosition();
    const Vec2 s = GetSize();
    // The right and bottom edges are outside: with x 100 and width 50, 100 hits and 150 misses.
    if (p.x < g.x || p.x >= g.x + s.x || p.y < g.y || p.y >= g.y + s.y) return;
  }
  const std::uint32_t count = GetChildCount();
  if (count == 0) return;
  const std::shared_ptr<Widget> top = GetChildAt(count - 1);
  top->HandlePointerEvent(event);
}
