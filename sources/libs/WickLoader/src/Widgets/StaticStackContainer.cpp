/*
 * Gives each child the same preset position and size, so children overlap.
 */
#include "WickLoader/Widgets/StaticStackContainer.h"

void StaticStackContainer::Layout() {
  layoutDirty_ = 0;
  for (const std::shared_ptr<Widget>& child : children_) {
    child->SetPosition(childPosition);
    child->SetSize(childSize);
  }
}
