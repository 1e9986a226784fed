#pragma once
// StackContainer: children lie on top of each other and fill the area inside the margins. Its
// layout, touch order (the child drawn on top is asked first) and clone are the stack rules that
// the layers, margin, button, transform and reference containers share.
#include "WickLoader/Widgets/WidgetContainer.h"

class StackContainer : public WidgetContainer {
  DECLARE_TYPE_IDENTITY(StackContainer, "StackContainer", WidgetContainer)

 public:
  StackContainer() = default;

  // Every child at the inner area's top-left corner with the inner area's size (within its own
  // limits; children are not centred). The children's largest minimum, with the margins, becomes
  // the children minimum.
  void Layout() override;
  // The plain container's dispatch, last child first.
  void HandlePointerEvent(PointerEvent& event) override;
  // A plain StackContainer with cloned children, whatever the class of the cloned object.
  std::shared_ptr<Widget> Clone() const override;
};
