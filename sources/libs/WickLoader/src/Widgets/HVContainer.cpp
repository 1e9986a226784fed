/*
 * Measures and lays out children placed one after another. Each measure query picks by direction
 * between adding the children's lengths and taking the largest one, while placing them is left to
 * the shared box layout.
 */
#include "WickLoader/Widgets/HVContainer.h"

#include <algorithm>

#include "WickLoader/Widgets/LayoutAxis.h"

float HVContainer::SumOfChildren(bool width, float length) {
  float sum = 0.0f;
  for (const std::shared_ptr<Widget>& child : children_) {
    sum += width ? child->GetWidthForHeight(length) : child->GetHeightForWidth(length);
  }
  return sum;
}

float HVContainer::LargestShare(bool width, float length) {
  const float total = SumStretchFactors();
  // Factors that sum to 0 share alike (as equal factors would), instead of 0 / 0.
  const float equal = children_.empty() ? 0.0f : 1.0f / static_cast<float>(children_.size());
  float largest = 0.0f;
  for (const std::shared_ptr<Widget>& child : children_) {
    // Factors 1 and 3 with a length of 200 measure the children for 50 and 150.
    const float share = total != 0.0f ? length * child->GetStretchFactor() / total : length * equal;
    largest = std::max(largest, width ? child->GetWidthForHeight(share) : child->GetHeightForWidth(share));
  }
  return largest;
}

float HVContainer::GetWidthForHeight(float height) {
  return IsVertical(direction_) ? LargestShare(true, height) : SumOfChildren(true, height);
}

float HVContainer::GetHeightForWidth(float width) {
  return IsVertical(direction_) ? SumOfChildren(false, width) : LargestShare(false, width);
}

void HVContainer::Layout() {
  // Cleared before the children are laid out, so that a mark set while LayoutChildren runs is kept
  // for another layout.
  layoutDirty_ = 0;
  LayoutChildren(IsVertical(direction_));
}

void HVContainer::CopyFrom(const HVContainer& other) {
  WidgetContainer::CopyFrom(other);
  direction_ = other.direction_;
}

std::shared_ptr<Widget> HVContainer::Clone() const {
  auto copy = std::make_shared<HVContainer>(direction_);
  copy->CopyFrom(*this);
  return copy;
}
