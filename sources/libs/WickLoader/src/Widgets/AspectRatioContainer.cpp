/*
 * Layout takes the children's largest minimum, cuts the margins from its own size, fits a
 * rectangle of the ratio into what remains and hands it to the children. The setters go through
 * Store, which marks that layout stale. GetWidthForHeight and GetHeightForWidth answer from the
 * ratio and the own minimum size, without resolving margins.
 */
#include "WickLoader/Widgets/AspectRatioContainer.h"

#include <algorithm>

#include "WickLoader/Widgets/LayoutAxis.h"

template <class T>
void AspectRatioContainer::Store(T& field, T value) {
  if (field == value) return;
  field = value;
  SetLayoutDirty();
}

void AspectRatioContainer::SetRatioMode(std::int32_t mode) { Store(ratioMode_, mode); }
void AspectRatioContainer::SetRatio(float ratio) { Store(ratio_, ratio); }
void AspectRatioContainer::SetHorizontalAlignment(std::int32_t alignment) { Store(horizontalAlignment_, alignment); }
void AspectRatioContainer::SetVerticalAlignment(std::int32_t alignment) { Store(verticalAlignment_, alignment); }

float AspectRatioContainer::GetWidthForHeight(float height) {
  // With ratio 0.5, a height of 50 gives a width of 100 in Vertical mode and 25 in Horizontal
  // mode.
  const float w = ratioMode_ == Vertical ? DivideOrZero(height, ratio_) : height * ratio_;
  return std::max(GetMinSize().x, w);
}

float AspectRatioContainer::GetHeightForWidth(float width) {
  const float h = ratioMode_ == Vertical ? width * ratio_ : DivideOrZero(width, ratio_);
  return std::max(GetMinSize().y, h);
}

namespace {

// Where an item of length `item` starts in `length`, with `minimum` the least length taken.
float Align(std::int32_t alignment, float length, float minimum, float item) {
  if (alignment == AspectRatioContainer::TopOrLeft) return 0.0f;
  const float free = length - std::max(minimum, item);
  return alignment == AspectRatioContainer::BottomOrRight ? free : free / 2.0f;
}

}  // namespace

void AspectRatioContainer::Layout() {
  layoutDirty_ = 0;
  const Vec2 m = LargestChildMinSize();
  const Vec2 bound = AddMinimumMargins(m);
  SetChildrenMinSize(bound);
  const Margins r = Margins::Resolve(margins_, size_);
  const float aw = size_.x - (r.left + r.right);
  const float ah = size_.y - (r.top + r.bottom);
  float iw, ih;
  if (ratioMode_ == Vertical) {
    iw = aw;
    ih = aw * ratio_;
    // In an area of 200 by 100 with ratio 1, full width would need a height of 200, so the height
    // becomes 100 and the width follows as 100.
    if (ih > ah) {
      ih = ah;
      iw = DivideOrZero(ah, ratio_);
    }
  } else {
    ih = ah;
    iw = ah * ratio_;
    if (iw > aw) {
      iw = aw;
      ih = DivideOrZero(aw, ratio_);
    }
  }
  // The minimum wins over the ratio: a 100 by 100 rectangle becomes 120 by 100 when the widest
  // child minimum is 120.
  iw = std::max(m.x, iw);
  ih = std::max(m.y, ih);
  const Vec2 at{Align(horizontalAlignment_, size_.x, bound.x, iw) + r.left,
                Align(verticalAlignment_, size_.y, bound.y, ih) + r.top};
  for (const std::shared_ptr<Widget>& child : children_) {
    child->SetPosition(at);
    child->SetSize({iw, ih});
  }
}

std::shared_ptr<Widget> AspectRatioContainer::Clone() const {
  auto copy = std::make_shared<AspectRatioContainer>();
  copy->CopyFrom(*this);
  // CopyFrom is not overridden here, so a field added to this class needs its own line.
  copy->ratioMode_ = ratioMode_;
  copy->ratio_ = ratio_;
  copy->verticalAlignment_ = verticalAlignment_;
  copy->horizontalAlignment_ = horizontalAlignment_;
  return copy;
}
