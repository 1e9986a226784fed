#include "WickLoader/Widgets/FixedSizeContainer.h"

#include <algorithm>

#include "WickLoader/GUIManager.h"

namespace {

// The screen in layout units; nothing without a GUI manager.
Vec2 Screen() {
  const GUIManager* gui = GUIManager::Instance();
  return gui ? gui->screenSize : Vec2{};
}

}  // namespace

void FixedSizeContainer::SetFixedWidthEnabled(bool on) {
  if (on == fixedWidthEnabled_) return;
  fixedWidthEnabled_ = on;
  SetLayoutDirty();
}

void FixedSizeContainer::SetFixedHeightEnabled(bool on) {
  if (on == fixedHeightEnabled_) return;
  fixedHeightEnabled_ = on;
  SetLayoutDirty();
}

void FixedSizeContainer::SetAspectRatioEnabled(bool on) {
  if (on == aspectRatioEnabled_) return;
  aspectRatioEnabled_ = on;
  SetLayoutDirty();
}

void FixedSizeContainer::SetAspectRatio(float ratio) {
  if (ratio == aspectRatio_) return;
  aspectRatio_ = ratio;
  SetLayoutDirty();
}

void FixedSizeContainer::SetWidthFactor(float factor) {
  if (factor == widthFactor_) return;
  widthFactor_ = factor;
  if (fixedWidthEnabled_) SetLayoutDirty();
}

void FixedSizeContainer::SetHeightFactor(float factor) {
  if (factor == heightFactor_) return;
  heightFactor_ = factor;
  if (fixedHeightEnabled_) SetLayoutDirty();
}

void FixedSizeContainer::SetWidthMode(std::uint32_t mode) {
  if (mode == widthMode_) return;
  widthMode_ = mode;
  OnSizeLimitsChanged();
}

void FixedSizeContainer::SetHeightMode(std::uint32_t mode) {
  if (mode == heightMode_) return;
  heightMode_ = mode;
  OnSizeLimitsChanged();
}

bool FixedSizeContainer::IsWidthFixed() const {
  return fixedWidthEnabled_ || (fixedHeightEnabled_ && aspectRatioEnabled_);
}

bool FixedSizeContainer::IsHeightFixed() const {
  return fixedHeightEnabled_ || (fixedWidthEnabled_ && aspectRatioEnabled_);
}

float FixedSizeContainer::FixedWidth(float otherwise) const {
  if (fixedWidthEnabled_) return Screen().x * widthFactor_;
  if (fixedHeightEnabled_ && aspectRatioEnabled_) return Screen().y * heightFactor_ * aspectRatio_;
  return otherwise;
}

float FixedSizeContainer::FixedHeight() const {
  if (fixedHeightEnabled_) return Screen().y * heightFactor_;
  if (fixedWidthEnabled_ && aspectRatioEnabled_) return Screen().x * widthFactor_ * aspectRatio_;
  return size_.y;
}

void FixedSizeContainer::Layout() {
  layoutDirty_ = 0;
  const Vec2 m = LargestChildMinSize();
  // The size asked for where a dimension is fixed as an exact size or a lower bound.
  const Vec2 requested{IsWidthFixed() && widthMode_ != Max ? FixedWidth(size_.x) : 0.0f,
                       IsHeightFixed() && heightMode_ != Max ? FixedHeight() : 0.0f};
  Margins r = Margins::Resolve(margins_, requested);
  const Vec2 content{std::max(m.x, requested.x - (r.left + r.right)), std::max(m.y, requested.y - (r.top + r.bottom))};
  const Vec2 total = AddMinimumMargins(content);
  SetChildrenMinSize(total);
  Vec2 inner{std::max(total.x, FixedWidth(size_.x)), std::max(total.y, FixedHeight())};
  Vec2 maximum = GetMaxSize();
  // Where a dimension is fixed as an exact size or an upper bound, it is the maximum.
  if (IsWidthFixed() && widthMode_ != Min) {
    maximum.x = FixedWidth(size_.x);
    inner.x = std::min(size_.x, FixedWidth(size_.x));
  }
  if (IsHeightFixed() && heightMode_ != Min) {
    maximum.y = FixedHeight();
    inner.y = std::min(size_.y, FixedHeight());
  }
  SetMaxSize(maximum);
  r = Margins::Resolve(margins_, inner);
  const Vec2 at{r.left + (size_.x - inner.x) / 2.0f, r.top + (size_.y - inner.y) / 2.0f};
  const Vec2 each{inner.x - (r.left + r.right), inner.y - (r.top + r.bottom)};
  for (const std::shared_ptr<Widget>& child : children_) {
    child->SetPosition(at);
    child->SetSize(each);
  }
}

float FixedSizeContainer::GetWidthForHeight(float height) {
  float candidate;
  if (IsWidthFixed()) {
    candidate = FixedWidth(height);
    if (widthMode_ == Max) {
      const float h = IsHeightFixed() ? FixedHeight() : height;
      const Margins r = Margins::Resolve(margins_, {0.0f, h});
      candidate = std::min(candidate, WidgetContainer::GetWidthForHeight(h - (r.top + r.bottom)));
    }
  } else {
    const Margins r = Margins::Resolve(margins_, {0.0f, height});
    candidate = WidgetContainer::GetWidthForHeight(height - (r.top + r.bottom));
  }
  return std::max(GetMinSize().x, candidate);
}

float FixedSizeContainer::GetHeightForWidth(float width) {
  float candidate;
  if (IsHeightFixed()) {
    candidate = FixedHeight();
    if (heightMode_ == Max) {
      const float w = FixedWidth(width);
      const Margins r = Margins::Resolve(margins_, {w, 0.0f});
      candidate = std::min(candidate, WidgetContainer::GetHeightForWidth(w - (r.left + r.right)));
    }
  } else {
    const Margins r = Margins::Resolve(margins_, {width, 0.0f});
    candidate = WidgetContainer::GetHeightForWidth(width - (r.left + r.right));
  }
  return std::max(GetMinSize().y, candidate);
}

std::shared_ptr<Widget> FixedSizeContainer::Clone() const {
  auto copy = std::make_shared<FixedSizeContainer>();
  copy->CopyFrom(*this);
  copy->fixedWidthEnabled_ = fixedWidthEnabled_;
  copy->fixedHeightEnabled_ = fixedHeightEnabled_;
  copy->widthFactor_ = widthFactor_;
  copy->heightFactor_ = heightFactor_;
  copy->aspectRatioEnabled_ = aspectRatioEnabled_;
  copy->aspectRatio_ = aspectRatio_;
  copy->widthMode_ = widthMode_;
  copy->heightMode_ = heightMode_;
  return copy;
}
