/*
 * Clones a spacer, handing its orientation over through the constructor.
 */
#include "WickLoader/Widgets/SpringWidget.h"

std::shared_ptr<Widget> SpringWidget::Clone() const {
  auto copy = std::make_shared<SpringWidget>(orientation_);
  copy->CopyBase(*this);
  return copy;
}
