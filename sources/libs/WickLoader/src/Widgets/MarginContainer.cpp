/*
 * Clones the container as its own type, filled through CopyFrom.
 */
#include "WickLoader/Widgets/MarginContainer.h"

std::shared_ptr<Widget> MarginContainer::Clone() const {
  auto copy = std::make_shared<MarginContainer>();
  copy->CopyFrom(*this);
  return copy;
}
