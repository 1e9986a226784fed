#include "WickLoader/Widgets/ScrollContainer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/LayoutAxis.h"
#include "WickLoader/Widgets/ScrollPhysics.h"
#include "core/FloatCompare.h"
#include "video/Painter.h"

namespace {

// Auto-scroll goes home when the offset is this close to the far end.
constexpr float kAtFarEnd = 1.0f;
// An item counts as the next one when its start is at least this far from the current position.
constexpr float kNextItemDistance = 1.0f;
// The scroll bar keeps this gap to the viewport's edge; content shorter than kMinBarContent has none.
constexpr float kBarInset = 0.5f, kMinBarContent = 0.001f;

std::uint32_t TruncateToMs(double t) {
  if (!(t > 0.0)) return 0;
  return t >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(t);
}

}  // namespace

ScrollContainer::ScrollContainer() = default;

std::shared_ptr<ScrollContainer> ScrollContainer::Self() {
  return std::static_pointer_cast<ScrollContainer>(weak_from_this().lock());
}

void ScrollContainer::SetDirection(std::int32_t direction) { direction_ = direction; }

void ScrollContainer::SetSnapAtChildren(std::uint32_t value) { snapAtChildren_ = value; }

Vec2 ScrollContainer::GetScrollRange() const { return ComponentMax(contentSize_ - size_, Vec2{}); }

bool ScrollContainer::VelocityStill() const {
  const float v2 = velocity_.x * velocity_.x + velocity_.y * velocity_.y;
  return v2 <= std::max(v2, 1.0f) * kiv::kFloatEpsilon;
}

bool ScrollContainer::IsScrollable() const { return Along(contentSize_, direction_) > Along(size_, direction_); }

bool ScrollContainer::IsRightToLeft() const {
  return localizeLayout_ && !IsVertical(direction_) && GUIManager::IsRightToLeftLanguage();
}

Vec2 ScrollContainer::GetChildOrigin() const {
  return (parent_ ? parent_->GetChildOrigin() + position_ : position_) - offset_;
}

void ScrollContainer::Layout() {
  layoutDirty_ = 0;
  LayoutChildren(IsVertical(direction_));
}

void ScrollContainer::SetChildrenMinSize(Vec2 size) {
  contentSize_ = size;
  if (Along(size, direction_) > Along(size_, direction_)) {
    if (wrapContent) {
      Along(contentSize_, direction_) += spacing_;
    } else if (IsAnimating()) {
      countdown_ = autoScrollDelay;
    }
  }
  Along(size, direction_) = 0.0f;
  WidgetContainer::SetChildrenMinSize(size);
}

void ScrollContainer::SetSpacing(float spacing) {
  if (autoScrollStarted_ && spacing != spacing_) countdown_ = autoScrollDelay;
  WidgetContainer::SetSpacing(spacing);
}

void ScrollContainer::SetLocalizeLayout(bool on) {
  if (autoScrollStarted_ && on != (localizeLayout_ != 0)) countdown_ = autoScrollDelay;
  WidgetContainer::SetLocalizeLayout(on);
}

// --- Touches ---

void ScrollContainer::Forward(const PointerEvent& event) {
  if (!touch_.Take(event)) return;
  const float length = Along(contentSize_, direction_);
  if (wrapContent && length > Along(size_, direction_)) {
    float& at = Along(touch_.copy.Position(), direction_);
    if (at > Along(GetGlobalPosition(), direction_) - Along(offset_, direction_) + length) at -= length;
  }
  touch_.Deliver(*this);
}

void ScrollContainer::HandlePointerEvent(PointerEvent& event) {
  if (!touch_.Admits(*this, event)) return;
  const std::shared_ptr<ScrollContainer> self = Self();
  switch (event.phase) {
    case PointerPhase::Down:
      if (!touch_.Press(*this, event)) return;
      autoScrollStarted_ = false;
      countdown_ = autoScrollDelay;
      if (IsAnimating() || std::fabs(velocity_.x) > kiv::kFloatEpsilon || std::fabs(velocity_.y) > kiv::kFloatEpsilon) {
        elapsed_ = AnimationTotal();
        OnScrollStop->Raise(self);
      }
      OnTouchBegin->Raise(self);
      Forward(event);
      break;
    case PointerPhase::Move:
      if (!ForwardedTouch::HeldBy(*this, event)) return;
      if (touch_.dragging) {
        drag_ = drag_ + ComponentProduct(event.delta, AxisMask(direction_));
      } else {
        touch_.MoveBeforeDrag(*this, event, IsVertical(direction_), [this](const PointerEvent& e) { Forward(e); });
      }
      break;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      if (!ForwardedTouch::HeldBy(*this, event)) return;
      (event.phase == PointerPhase::Up ? OnTouchEnd : OnTouchCancel)->Raise(self);
      Forward(event);
      touch_.dragging = false;
      touch_.pressed = false;
      break;
  }
}

// --- Motion ---

void ScrollContainer::WrapOffset() {
  const float c = Along(contentSize_, direction_);
  float& o = Along(offset_, direction_);
  if (o < 0.0f) {
    o = o + c - c * std::trunc(o / c);
  } else if (o >= c) {
    o = o - c * std::trunc(o / c);
  }
}

Vec2 ScrollContainer::GetSnapTarget() {
  if (!snapAtChildren_ || children_.empty()) return offset_;
  const float at = Along(offset_, direction_);
  bool found = false;
  float best = 0.0f;
  const auto consider = [&](const Widget& w) {
    const float p = Along(w.GetPosition(), direction_);
    if (!found || std::fabs(p - at) < std::fabs(best - at)) best = p;
    found = true;
  };
  for (const std::shared_ptr<Widget>& child : children_) {
    consider(*child);
    // A container child's own children count by their positions inside it.
    if (const WidgetContainer* inner = kiv::Cast<WidgetContainer>(child.get())) {
      for (std::uint32_t i = 0; i < inner->GetChildCount(); ++i) consider(*inner->GetChildAt(i));
    }
  }
  Vec2 target = offset_;
  Along(target, direction_) = best;
  return target;
}

void ScrollContainer::Step() {
  const std::shared_ptr<ScrollContainer> self = Self();
  const Vec2 range = GetScrollRange();
  const bool vertical = IsVertical(direction_);
  const bool wrapping = wrapContent && IsScrollable();
  bool scrolled = false;
  if (touch_.dragging) {
    // Wrapped content has no ends to resist at.
    if (wrapping) WrapOffset();
    scrolled = ScrollPhysics::FollowFinger(drag_, !wrapping, vertical, range, offset_, velocity_);
  } else {
    if (!IsAnimating()) scrolled = ScrollPhysics::Coast(offset_, velocity_);
    if (wrapping) {
      WrapOffset();
    } else {
      float& o = Along(offset_, direction_);
      const float end = Along(range, direction_);
      if (o < 0.0f) {
        o += (0.0f - o) * ScrollPhysics::kPullBack;
        if (o > end) o += (end - o) * ScrollPhysics::kPullBack;
      } else if (o > end) {
        o += (end - o) * ScrollPhysics::kPullBack;
      } else {
        o = o * (1.0f - ScrollPhysics::kPullBack) + Along(GetSnapTarget(), direction_) * ScrollPhysics::kPullBack;
      }
    }
  }
  drag_ = {};
  fraction_ = {};
  Along(fraction_, direction_) = ScrollPhysics::Fraction(Along(offset_, direction_), Along(range, direction_));
  if (scrolled) OnScroll->Raise(self);
}

void ScrollContainer::AnimateTo(Vec2 target, std::uint32_t accel, std::uint32_t decel) {
  // Without a speed the trip would never end.
  if (!(autoScrollSpeed > 0.0f)) return;
  animationStart_ = offset_;
  animationTarget_ = target;
  elapsed_ = 0;
  const double distance = (target - offset_).Length();
  const std::uint32_t time = TruncateToMs(distance / (static_cast<double>(autoScrollSpeed) / 1000.0));
  if (static_cast<std::uint64_t>(time) >= static_cast<std::uint64_t>(accel) + decel) {
    linearTime_ = time - accel - decel;
    accelTime_ = accel;
    decelTime_ = decel;
  } else {
    const float share = static_cast<float>(accel) / static_cast<float>(accel + decel);
    linearTime_ = 0;
    accelTime_ = static_cast<std::uint32_t>(share * static_cast<float>(time));
    decelTime_ = static_cast<std::uint32_t>((1.0f - share) * static_cast<float>(time));
  }
}

void ScrollContainer::ScrollTo(Vec2 t, std::uint32_t ms) {
  const Vec2 mask = AxisMask(direction_);
  t = ComponentProduct(t, mask);
  if (ms == 0) {
    offset_ = t;
    animationStart_ = animationTarget_ = t;
  } else if (wrapContent) {
    animationStart_ = offset_;
    const float c = Along(contentSize_, direction_);
    const float direct = Along(t, direction_) - Along(offset_, direction_);
    const float around = direct + c;
    animationTarget_ = offset_ + mask * (std::fabs(direct) < std::fabs(around) ? direct : around);
  } else {
    animationStart_ = offset_;
    animationTarget_ = ComponentMin(ComponentMax(t, Vec2{}), GetScrollRange());
  }
  autoScrollStarted_ = false;
  linearTime_ = 0;
  elapsed_ = 0;
  accelTime_ = decelTime_ = ms / 2;
}

void ScrollContainer::ScrollToChild(const std::shared_ptr<Widget>& child, std::uint32_t ms) {
  if (!child) return;
  ScrollTo(offset_ + child->GetGlobalPosition() - GetGlobalPosition(), ms);
}

void ScrollContainer::ScrollToFraction(std::uint32_t ms, float fraction) { ScrollTo(GetScrollRange() * fraction, ms); }

void ScrollContainer::StepToNextItem(bool rightToLeft) {
  const float c = Along(contentSize_, direction_);
  const float o = Along(offset_, direction_);
  const float w = o - c * std::trunc(o / c);
  const Vec2 point = IsVertical(direction_) ? Vec2{0.0f, w} : Vec2{w, 0.0f};
  const auto n = static_cast<std::int64_t>(children_.size());
  std::int64_t current = -1;
  for (std::int64_t i = 0; i < n; ++i) {
    const Vec2 p = children_[static_cast<std::size_t>(i)]->GetPosition();
    const Vec2 s = children_[static_cast<std::size_t>(i)]->GetSize();
    if (p.x <= point.x && point.x <= p.x + s.x && p.y <= point.y && point.y <= p.y + s.y) {
      current = i;
      break;
    }
  }
  if (current < 0) return;
  // Two laps always reach an item a full unit away in content of at least one unit; shorter
  // content has none, and the search ends there.
  std::int64_t j = current;
  for (std::int64_t k = 0; k < 2 * n; ++k) {
    j += rightToLeft ? -1 : 1;
    const std::int64_t lap = j >= 0 ? j / n : -((-j + n - 1) / n);
    const Widget& item = *children_[static_cast<std::size_t>(j - n * lap)];
    float target = Along(item.GetPosition(), direction_) + static_cast<float>(lap) * c;
    if (rightToLeft) target += Along(item.GetSize(), direction_) - Along(size_, direction_);
    if (std::fabs(target - w) >= kNextItemDistance) {
      AnimateTo(offset_ + AxisMask(direction_) * (target - w), autoScrollAccelTime, autoScrollAccelTime);
      return;
    }
  }
}

void ScrollContainer::StartAutoScroll() {
  if (!IsScrollable()) return;
  const Vec2 mask = AxisMask(direction_);
  const bool rightToLeft = IsRightToLeft();
  Vec2 home, far;
  if (!rightToLeft) {
    far = ComponentProduct(wrapContent ? contentSize_ : contentSize_ - size_, mask);
  } else {
    home = ComponentProduct(contentSize_ - size_ - mask * spacing_, mask);
    if (wrapContent) far = ComponentProduct((size_ + mask * spacing_) * -1.0f, mask);
  }
  const bool loop = autoScrollMode == Continuous && wrapContent;
  if (loop) {
    // Wrapping turns the end of one loop into the start of the next; only the first loop after a
    // touch speeds up.
    AnimateTo(far, autoScrollStarted_ ? 0 : autoScrollAccelTime, 0);
  } else if (autoScrollMode == PauseAtItem && wrapContent) {
    StepToNextItem(rightToLeft);
  } else {
    AnimateTo((offset_ - far).Length() <= kAtFarEnd ? home : far, autoScrollAccelTime, autoScrollAccelTime);
  }
  autoScrollStarted_ = true;
  if (!loop) countdown_ = autoScrollDelay;
}

void ScrollContainer::Update(std::uint32_t ms) {
  const std::shared_ptr<ScrollContainer> self = Self();
  // 1. The running animation.
  const std::uint32_t total = AnimationTotal();
  if (elapsed_ < total) {
    if (touch_.dragging) {
      elapsed_ = total;
      OnScrollStop->Raise(self);
    } else {
      const std::uint64_t reached = static_cast<std::uint64_t>(elapsed_) + ms;
      elapsed_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(reached, total));
      const float e = static_cast<float>(elapsed_), t = static_cast<float>(total);
      const float a = static_cast<float>(accelTime_), c = static_cast<float>(decelTime_);
      const float l = static_cast<float>(linearTime_);
      if (accelTime_ > 0 && e < a) {
        progress_ = (a / t) * (e / a) * (e / a);
      } else if (decelTime_ > 0 && e >= l + a) {
        const float u = 1.0f - (e - l - a) / c;
        progress_ = (l + a) / t + (c / t) * (1.0f - u * u);
      } else {
        progress_ = e / t;
      }
      offset_ = animationStart_ + (animationTarget_ - animationStart_) * progress_;
      if (reached >= total) OnScrollStop->Raise(self);
    }
  }
  // 2. Physics in whole steps; the rest of the frame carries over.
  ScrollPhysics::Run(stepAccumulator_, ms, [this] { Step(); });
  // 3. Auto-scroll, once the content rests untouched for the delay.
  if (!touch_.dragging && !touch_.pressed && VelocityStill() && autoScrollEnabled && !IsAnimating()) {
    if (countdown_ > ms) {
      countdown_ = static_cast<std::uint16_t>(countdown_ - ms);
    } else {
      StartAutoScroll();
    }
  }
  // 4.-5. The bar shows while the content moves or is held, and for the display time after.
  if (!barVisible) {
    barFade_.SetTarget(0.0f);
  } else if (touch_.pressed || !VelocityStill()) {
    if (barFade_.target != 1.0f) barFade_.SetTarget(1.0f);
    barRemaining_ = barDisplayTime;
  } else if (barDisplayTime == 0) {
    if (barFade_.target != 1.0f) barFade_.SetTarget(1.0f);
  } else if (barRemaining_ > ms) {
    barRemaining_ -= ms;
  } else {
    if (barFade_.target != 0.0f) barFade_.SetTarget(0.0f);
    barRemaining_ = 0;
  }
  barFade_.Update(static_cast<std::int32_t>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max())));
  // 6. Layout and the children.
  WidgetContainer::Update(ms);
}

// --- Drawing ---

void ScrollContainer::RenderChildren(kiv::video::Painter& painter, std::uint32_t ms) {
  GetSortedChildren();
  // The origin and this box's place are worked out once: a long list tests every row a frame.
  const Vec2 origin = GetChildOrigin();
  const Vec2 self = GetGlobalPosition();
  for (std::size_t i = 0; i < sortedChildren_.size(); ++i) {
    // The tests only read; a child is held for its Render, which may take it out of the list.
    const Widget& test = *sortedChildren_[i];
    const Vec2 at = test.GetParentPointer() == this ? origin + test.GetPosition() : test.GetGlobalPosition();
    const Vec2 s = test.GetSize();
    // The two global rectangles overlap or touch. Tested first: it is the cheapest of the three
    // tests, and the one that rows out of view fail.
    const bool overlaps =
        at.x <= self.x + size_.x && self.x <= at.x + s.x && at.y <= self.y + size_.y && self.y <= at.y + s.y;
    if (!overlaps || !test.IsOnScreenAt(at) || !test.IsVisible()) continue;
    const std::shared_ptr<Widget> child = sortedChildren_[i];
    child->Render(painter, ms);
  }
}

void ScrollContainer::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  UpdateLayout(false);
  std::uint8_t clippingBefore = 0;
  if (!PushRenderClip(painter, clippingBefore)) return;
  RenderChildren(painter, ms);
  if (wrapContent) {
    // The start of the content follows its end.
    const float length = Along(contentSize_, direction_);
    const float end = length - Along(size_, direction_);
    if (end > 0.0f && Along(offset_, direction_) > end) {
      const Vec2 kept = offset_;
      Along(offset_, direction_) -= length;
      RenderChildren(painter, ms);
      offset_ = kept;
    }
  }
  PopRenderClip(painter, clippingBefore);
  RenderBar(painter);
}

void ScrollContainer::RenderBar(kiv::video::Painter& painter) {
  if (!barVisible || !(barFade_.current > 0.0f)) return;
  const bool vertical = IsVertical(direction_);
  const float content = Along(contentSize_, direction_), viewport = Along(size_, direction_);
  if (content < kMinBarContent || content <= viewport) return;
  const float alpha = std::clamp(std::trunc(barFade_.current * 255.0f), 0.0f, 255.0f);
  const std::uint32_t colour = (static_cast<std::uint32_t>(alpha) << 24) | 0x00FFFFFFu;
  const Vec2 g = GetGlobalPosition();
  const float knob = viewport * std::min(viewport / content, 1.0f);
  const float along = std::clamp(Along(fraction_, direction_), 0.0f, 1.0f) * (viewport - knob);
  Vec2 backgroundAt, backgroundSize, knobAt, knobSize;
  if (vertical) {
    const float x = g.x + size_.x - barWidth - kBarInset;
    backgroundAt = {x, g.y};
    backgroundSize = {barWidth, size_.y};
    knobAt = {x, g.y + along};
    knobSize = {barWidth, knob};
  } else {
    const float y = g.y + size_.y - barWidth - kBarInset;
    backgroundAt = {g.x, y};
    backgroundSize = {size_.x, barWidth};
    knobAt = {g.x + along, y};
    knobSize = {knob, barWidth};
  }
  const float scale = PixelScale();
  for (auto [sprite, at, size] :
       {std::tuple{&barBackground, backgroundAt, backgroundSize}, std::tuple{&barKnob, knobAt, knobSize}}) {
    if (!sprite->Movie()) continue;
    sprite->colour = colour;
    GUIManager::RenderSpriteFrame(*sprite, painter, at * scale, size * scale);
  }
}

std::shared_ptr<Widget> ScrollContainer::Clone() const {
  auto copy = std::make_shared<ScrollContainer>();
  copy->CopyFrom(*this);
  copy->wrapContent = wrapContent;
  copy->autoScrollEnabled = autoScrollEnabled;
  copy->autoScrollMode = autoScrollMode;
  copy->autoScrollSpeed = autoScrollSpeed;
  copy->autoScrollDelay = autoScrollDelay;
  copy->autoScrollAccelTime = autoScrollAccelTime;
  copy->barVisible = barVisible;
  copy->barWidth = barWidth;
  copy->barDisplayTime = barDisplayTime;
  copy->barBackground = barBackground;
  copy->barKnob = barKnob;
  copy->contentSize_ = contentSize_;
  copy->direction_ = direction_;
  copy->snapAtChildren_ = snapAtChildren_;
  copy->countdown_ = autoScrollDelay;
  return copy;
}
