/*
 * Slides a strip of equally spaced pages by changing an offset, not the pages' own positions.
 * DragTo turns finger movement into a limited offset that the tween smooths; Release folds that
 * offset into the base and sets up the page animation; Update runs it and rewrites the base
 * through ApplyPagePosition. GetChildOrigin adds the base and the tweened offset, so moving the
 * strip needs no new layout.
 */
#include "WickLoader/Widgets/PageContainer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "WickLoader/Widgets/LayoutAxis.h"
#include "core/FloatCompare.h"
#include "video/Painter.h"

void PageContainer::DragTween::SetTarget(Vec2 value) {
  if (duration <= 0) {
    current = target = value;
    active = false;
    return;
  }
  // Repeated events with the same target leave a running tween alone; restarting it each time
  // would hold the strip back.
  if (NearlyEqualSize(value, target)) return;
  start = current;
  target = value;
  elapsed = 0;
  active = true;
}

void PageContainer::DragTween::Advance(std::int32_t ms) {
  if (!active) return;
  elapsed = static_cast<std::int32_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(elapsed) + ms, std::numeric_limits<std::int32_t>::max()));
  if (elapsed >= duration) {
    current = target;
    active = false;
  } else if (elapsed < 0) {
    current = start;
  } else {
    const float u = 1.0f - static_cast<float>(elapsed) / static_cast<float>(duration);
    const float u2 = u * u, u4 = u2 * u2;
    const float e = 1.0f - u4 * u4;
    current = start * (1.0f - e) + target * e;
  }
}

float PageContainer::PageLength() const { return Along(size_, direction_); }

void PageContainer::ApplyPagePosition() {
  if (PageLength() == 0.0f) return;
  // Page position 0.5 with 4 pages of 300 gives -600, the third page. The mask clears the other
  // axis, so a change of direction leaves no offset behind.
  baseOffset_ = ComponentProduct(size_, AxisMask(direction_)) * (-pagePosition_ * static_cast<float>(children_.size()));
}

void PageContainer::SetDirection(std::int32_t direction) {
  if (direction == direction_) return;
  direction_ = direction;
  SetLayoutDirty();
  ApplyPagePosition();
}

void PageContainer::SetSize(Vec2 size) {
  if (NearlyEqualSize(size, size_)) return;
  StackContainer::SetSize(size);
  ApplyPagePosition();
}

Vec2 PageContainer::GetMinSize() const { return Widget::GetMinSize(); }

Vec2 PageContainer::GetChildOrigin() const {
  return (parent_ ? parent_->GetChildOrigin() + position_ : position_) + baseOffset_ + tween_.current;
}

void PageContainer::Layout() {
  StackContainer::Layout();
  const Vec2 m = ComponentMin(ComponentMax(size_, GetMinSize()), GetMaxSize());
  const Margins r = Margins::Resolve(margins_, m);
  const Vec2 mask = AxisMask(direction_);
  // A page length of 300 with margins 10 and 10 and spacing 20 gives a step of 300: pages stand at
  // 10, 310 and 610, and the strip of three is 880 long, without spacing after the last.
  const Vec2 step = ComponentProduct(m - Vec2{r.left + r.right, r.top + r.bottom} + Vec2{spacing_, spacing_}, mask);
  for (std::size_t i = 0; i < children_.size(); ++i) {
    children_[i]->SetPosition(Vec2{r.left, r.top} + step * static_cast<float>(i));
  }
  stripExtent_ = step * static_cast<float>(children_.size()) - mask * spacing_;
}

// --- Touches ---

void PageContainer::DragTo(const PointerEvent& event) {
  const Vec2 mask = AxisMask(direction_);
  const float last = -(Along(stripExtent_, direction_) - PageLength());
  const float base = Along(baseOffset_, direction_);
  const float moved = Along(event.Position() - event.positions[static_cast<int>(PointerPhase::Down)], direction_);
  // Neither before the first page nor past the last one.
  const float along = std::min(std::max(moved, last), -base);
  // Three pages of 300 without margins or spacing give last = -600. From base -300, a drag of -500
  // would reach -800 and is held at -600, so the offset becomes -300.
  const float position = std::max(base + along, last);
  dragOffset_ = {};
  Along(dragOffset_, direction_) = position - base;
  lastMovement_ = ComponentProduct(event.delta, mask);
  tween_.SetTarget(dragOffset_);
}

void PageContainer::Release(const PointerEvent& event) {
  // The offset moves into the base and the tween is reset with it; otherwise GetChildOrigin would
  // count the drag twice.
  baseOffset_ = baseOffset_ + dragOffset_;
  dragOffset_ = {};
  tween_ = DragTween();
  const float length = PageLength();
  const auto n = static_cast<float>(children_.size());
  const float base = Along(baseOffset_, direction_);
  animation_ = PageAnimation();
  animation_.active = true;
  // Inverse of ApplyPagePosition: base -450 with 3 pages of 300 starts at 0.5.
  animation_.start = DivideOrZero(DivideOrZero(-base, length), n);
  // The nearest page, counted 0, -1, -2 ...
  const float k = std::floor(DivideOrZero(base, length) + 0.5f);
  const float last = Along(lastMovement_, direction_);
  const float travelled = Along(event.Position() - event.positions[static_cast<int>(PointerPhase::Down)], direction_);
  float index;
  if (lastMovement_.Length() > kFlickLength) {
    const float flicked = last < 0.0f ? k - 1.0f : k + 1.0f;
    // k counts downwards, so the page index is its negative. With 3 pages, a forward flick from k
    // = -1 gives -2 and page 2; from k = -2 it gives -3, which is held at page 2.
    index = flicked > 0.5f ? 0.0f : (flicked - 0.5f < -n ? n - 1.0f : -flicked);
  } else if (std::fabs(travelled) < kNearestPageDistance) {
    index = -k;
  } else {
    // A slow, long drag goes on in the direction the finger last moved.
    const float q = std::trunc(DivideOrZero(-base, length));
    // At base -400 with 3 pages of 300, q is 1: a last movement in the positive direction goes
    // back to page 1, any other goes on to page 2.
    index = last > 0.0f ? std::max(q, 0.0f) : std::min(q + 1.0f, n - 1.0f);
  }
  animation_.target = DivideOrZero(index, n);
  touch_.dragging = false;
}

void PageContainer::HandlePointerEvent(PointerEvent& event) {
  touch_.Handle(
      *this, event, IsVertical(direction_), [this](const PointerEvent& e) { DragTo(e); },
      [this](const PointerEvent& e) {
        touch_.pressed = false;
        if (touch_.dragging) Release(e);
      });
}

// --- Frames ---

void PageContainer::Update(std::uint32_t ms) {
  // Held to the end, because a listener may drop the last owner while the children still have to
  // be updated.
  const auto self = std::static_pointer_cast<PageContainer>(weak_from_this().lock());
  tween_.Advance(static_cast<std::int32_t>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max())));
  if (animation_.active) {
    animation_.elapsed = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(animation_.elapsed) + ms, std::numeric_limits<std::uint32_t>::max()));
    const float t =
        animation_.duration == 0
            ? 1.0f
            : std::min(static_cast<float>(animation_.elapsed) / static_cast<float>(animation_.duration), 1.0f);
    const float u = 1.0f - t, u2 = u * u;
    pagePosition_ = animation_.start + (animation_.target - animation_.start) * (1.0f - u2 * u2);
    animation_.active = animation_.elapsed < animation_.duration;
    ApplyPagePosition();
    OnPageScroll->Raise(self);
    if (!animation_.active) OnPageSettled->Raise(self);
  }
  WidgetContainer::Update(ms);
}

void PageContainer::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  UpdateLayout(false);
  std::uint8_t clippingBefore = 0;
  if (!PushRenderClip(painter, clippingBefore)) return;
  GetSortedChildren();
  for (std::size_t i = 0; i < sortedChildren_.size(); ++i) {
    // The copied pointer keeps the child alive while it renders, even if the sorted list changes.
    const std::shared_ptr<Widget> child = sortedChildren_[i];
    if (child->OverlapsClosed(*this)) child->Render(painter, ms);
  }
  PopRenderClip(painter, clippingBefore);
}

std::shared_ptr<Widget> PageContainer::Clone() const {
  auto copy = std::make_shared<PageContainer>();
  copy->CopyFrom(*this);
  copy->direction_ = direction_;
  return copy;
}
