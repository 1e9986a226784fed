/*
 * Layout measures the children along the axis, turns the lengths into stretch factors and the
 * unused rest into margins, then leaves the placing to LayoutChildren. The factors and margins are
 * therefore results of the layout, and values set from outside are overwritten by the next pass
 * that has a positive cross size.
 */
#include "WickLoader/Widgets/AutoSizeContainer.h"

#include <algorithm>

#include "WickLoader/Widgets/LayoutAxis.h"

void AutoSizeContainer::SetDirection(std::int32_t direction) {
  if (direction == direction_) return;
  direction_ = direction;
  RequestLayout();
}

float AutoSizeContainer::GetWidthForHeight(float height) {
  return IsVertical(direction_) ? WidgetContainer::GetWidthForHeight(height) : SumOfChildren(true, height);
}

float AutoSizeContainer::GetHeightForWidth(float width) {
  return IsVertical(direction_) ? SumOfChildren(false, width) : WidgetContainer::GetHeightForWidth(width);
}

void AutoSizeContainer::SetChildrenMinSize(Vec2) {}

void AutoSizeContainer::Layout() {
  const bool vertical = IsVertical(direction_);
  Vec2 minimum;
  // The cross size the natural lengths are measured for.
  const float cross = vertical ? size_.x : size_.y;
  // Without a cross size nothing can be measured: factors and margins keep their last values and
  // the minimum passed on is zero.
  if (cross > 0.0f) {
    const auto natural = [&](Widget& child) {
      return vertical ? child.GetHeightForWidth(cross) : child.GetWidthForHeight(cross);
    };
    float total = 0.0f, largestCross = 0.0f;
    for (const std::shared_ptr<Widget>& child : children_) {
      total += natural(*child);
      const Vec2 m = child->GetMinSize();
      largestCross = std::max(largestCross, vertical ? m.x : m.y);
    }
    minimum = vertical ? Vec2{largestCross, total} : Vec2{total, largestCross};
    // Children that need no length at all share alike, instead of 0 / 0.
    const float equal = children_.empty() ? 0.0f : 1.0f / static_cast<float>(children_.size());
    // A second pass is needed because the shares depend on the finished total: natural lengths 30
    // and 10 give factors 0.75 and 0.25.
    for (const std::shared_ptr<Widget>& child : children_) {
      StoreStretchFactor(*child, total != 0.0f ? natural(*child) / total : equal);
    }
    Margins margins;
    margins.unitType = MarginsUnitType::Percents;
    const float length = vertical ? size_.y : size_.x;
    // With a length of 100 and a total of 40, f is 0.6, so AlignCenter puts 0.3 at both ends. When
    // the children fill or exceed the length, the margins stay at their defaults.
    if (total < length && length > 0.0f) {
      const float f = (length - total) / length;
      float& start = vertical ? margins.top : margins.left;
      float& end = vertical ? margins.bottom : margins.right;
      switch (undersizeMode_) {
        case AlignBottomRight:
          start = f;
          break;
        case AlignTopLeft:
          end = f;
          break;
        case AlignCenter:
          start = end = f / 2.0f;
          break;
        default:
          break;
      }
    }
    SetMargins(margins);
  }
  // Qualified because this class's own SetChildrenMinSize does nothing; an unqualified call would
  // drop the minimum.
  WidgetContainer::SetChildrenMinSize(minimum);
  // Cleared after the calls above, so that a stale mark set by them does not outlast this pass.
  layoutDirty_ = 0;
  LayoutChildren(vertical);
}

std::shared_ptr<Widget> AutoSizeContainer::Clone() const {
  auto copy = std::make_shared<AutoSizeContainer>();
  copy->CopyFrom(*this);
  copy->undersizeMode_ = undersizeMode_;
  return copy;
}
