/*
 * Gives every child the same rectangle inside the margins and passes touches to the shared child
 * dispatch.
 */
#include "WickLoader/Widgets/StackContainer.h"

#include <algorithm>

void StackContainer::Layout() {
  layoutDirty_ = 0;
  const Vec2 minimum = AddMinimumMargins(LargestChildMinSize());
  SetChildrenMinSize(minimum);
  // The box does not shrink below the minimum: a container 50 wide with a minimum of 80 lays its
  // children out in 80.
  const Vec2 box{std::max(size_.x, minimum.x), std::max(size_.y, minimum.y)};
  const Margins r = Margins::Resolve(margins_, box);
  const Vec2 inner{box.x - (r.left + r.right), box.y - (r.top + r.bottom)};
  for (const std::shared_ptr<Widget>& child : children_) {
    child->SetPosition({r.left, r.top});
    child->SetSize(inner);
  }
}

void StackContainer::HandlePointerEvent(PointerEvent& event) {
  DispatchToChildren(event, GetClipChildrenEvents(), true);
}

std::shared_ptr<Widget> StackContainer::Clone() const {
  auto copy = std::make_shared<StackContainer>();
  copy->CopyFrom(*this);
  return copy;
}
