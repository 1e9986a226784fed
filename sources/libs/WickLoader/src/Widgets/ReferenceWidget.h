#pragma once
// ReferenceWidget: the holder the GUI loader reads a "Reference" node into before it resolves it;
// it never stays in a widget tree. Touches are not limited to its rectangle, and a clone is a new,
// empty holder (nothing of the source, not even its name).
#include <memory>

#include "WickLoader/Widgets/StackContainer.h"

class ReferenceWidget : public StackContainer {
  DECLARE_TYPE_IDENTITY(ReferenceWidget, "ReferenceWidget", StackContainer)

 public:
  ReferenceWidget() { clipChildrenEvents_ = 0; }
  std::shared_ptr<Widget> Clone() const override { return std::make_shared<ReferenceWidget>(); }
};
