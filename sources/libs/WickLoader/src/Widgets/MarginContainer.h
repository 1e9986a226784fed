#pragma once
// MarginContainer: a stack container under a type name of its own, which it keeps through
// cloning. GUI files create it for "MarginContainer" nodes.
#include "WickLoader/Widgets/StackContainer.h"

class MarginContainer : public StackContainer {
  DECLARE_TYPE_IDENTITY(MarginContainer, "MarginContainer", StackContainer)

 public:
  MarginContainer() = default;

  // A new margin container with the settings and clones of the children.
  std::shared_ptr<Widget> Clone() const override;
};
