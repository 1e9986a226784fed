/*
 * Scrolls a row of equal items so that one comes to rest in the middle, larger and more opaque
 * than its neighbours. Layout fixes the item size and the scroll range; Slot gives the offset that
 * centres an item, and snapping, centring and drawing all measure against it. Touches only add to
 * drag_, which Step consumes in Update, and a running centring motion then overrides the offset
 * that the steps produced. Offset and fraction describe the same position and must be changed
 * together. Render recomputes each child's size, position and layer from the offset.
 */
#include "WickLoader/Widgets/CoverFlowContainer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "WickLoader/Widgets/LayoutAxis.h"
#include "WickLoader/Widgets/ScrollPhysics.h"
#include "core/FloatCompare.h"
#include "video/Painter.h"

namespace {

// The carousel rests once it is this near its snap target and this slow.
constexpr float kSettledDistance = 1.0f, kSettledSpeed = 0.5f;
// The painter's colour multiplier for drawing unchanged: opaque white.
constexpr std::int32_t kNoModulation = -1;

}  // namespace

std::shared_ptr<CoverFlowContainer> CoverFlowContainer::Self() {
  return std::static_pointer_cast<CoverFlowContainer>(weak_from_this().lock());
}

template <class T>
void CoverFlowContainer::Store(T& field, T value) {
  // An unchanged value does not cause a new layout.
  if (field == value) return;
  field = value;
  SetLayoutDirty();
}

void CoverFlowContainer::SetDirection(std::int32_t direction) { Store(direction_, direction); }
void CoverFlowContainer::SetSpacingFactor(float factor) { Store(spacingFactor_, factor); }
// At least one column, because Layout divides by the count.
void CoverFlowContainer::SetColumnCount(std::uint32_t count) { Store(columnCount_, std::max(count, 1u)); }
void CoverFlowContainer::SetItemMainScale(float scale) { Store(itemMainScale_, scale); }
void CoverFlowContainer::SetItemHeightRatio(float ratio) { Store(itemHeightRatio_, ratio); }

// Does nothing: the gap between items comes from spacingFactor_, as a share of the container's
// size.
void CoverFlowContainer::SetSpacing(float) {}

Vec2 CoverFlowContainer::GetChildOrigin() const {
  // Subtracting the offset is what scrolls: with the offset at Slot(2), item 2 lands in the middle
  // of the container.
  return (parent_ ? parent_->GetChildOrigin() + position_ : position_) - offset_;
}

Vec2 CoverFlowContainer::Slot(std::uint32_t i) const {
  // The mask keeps only the scroll direction. Items 100 long in a container of 300 with a factor
  // of 0.1 are 130 apart, so item 2 is centred at offset 260.
  return ComponentProduct(itemSize_ + size_ * spacingFactor_, AxisMask(direction_)) * static_cast<float>(i);
}

std::int32_t CoverFlowContainer::GetCenteredItem() const {
  std::int32_t best = -1;
  float nearest = 0.0f;
  const float at = Along(offset_, direction_);
  for (std::uint32_t i = 0; i < children_.size(); ++i) {
    const float d = Along(Slot(i), direction_) - at;
    // Strictly nearer, so a tie goes to the lower index: at offset 195 with slots at 130 and 260,
    // item 1 wins. Without children the result is -1.
    if (best < 0 || d * d < nearest) {
      best = static_cast<std::int32_t>(i);
      nearest = d * d;
    }
  }
  return best;
}

Vec2 CoverFlowContainer::GetSnapTarget() {
  const std::int32_t nearest = GetCenteredItem();
  return Slot(nearest < 0 ? 0 : static_cast<std::uint32_t>(nearest));
}

void CoverFlowContainer::SetCenteredItem(std::int32_t index, std::uint32_t ms) {
  if (index == GetCenteredItem()) return;
  // Slots and scroll range must be up to date before the target is worked out from them.
  Layout();
  const auto steps =
      static_cast<std::uint32_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(children_.size())));
  const float range = Along(scrollRange_, direction_);
  const float fraction = DivideOrZero(Along(Slot(steps), direction_), range);
  if (ms == 0) {
    Along(fraction_, direction_) = fraction;
    Along(offset_, direction_) = fraction * range;
    return;
  }
  // The motion runs on the fraction rather than the offset, so a scroll range that changes on the
  // way is taken into account by Update.
  centring_ = {true, Along(fraction_, direction_), fraction, 0, ms};
}

void CoverFlowContainer::Layout() {
  layoutDirty_ = 0;
  // A new size moves the slots: the item centred before stays centred (unless a finger holds it).
  const std::int32_t kept = pitch_ > 0.0f && !touch_.dragging && !children_.empty()
                                ? static_cast<std::int32_t>(std::clamp(std::lround(Along(offset_, direction_) / pitch_),
                                                                       0L, static_cast<long>(children_.size()) - 1))
                                : -1;
  const Vec2 outer = ComponentMax(AddMinimumMargins(LargestChildMinSize()), size_);
  const Margins r = Margins::Resolve(margins_, outer);
  const Vec2 inner = outer - Vec2{r.left + r.right, r.top + r.bottom};
  const auto columns = static_cast<float>(std::max(columnCount_, 1u));
  // The size across the scroll direction comes first and the ratio gives the other one: scrolling
  // vertically, a width of 200 in 2 columns with a ratio of 1.5 makes items of 100 by 150.
  if (IsVertical(direction_)) {
    itemSize_.x = inner.x / columns;
    itemSize_.y = itemSize_.x * itemHeightRatio_;
  } else {
    itemSize_.y = inner.y / columns;
    itemSize_.x = DivideOrZero(itemSize_.y, itemHeightRatio_);
  }
  const Vec2 mask = AxisMask(direction_);
  Vec2 p{r.left + (inner.x - itemSize_.x) / 2.0f, r.top + (inner.y - itemSize_.y) / 2.0f};
  for (std::size_t i = 0; i < children_.size(); ++i) {
    children_[i]->SetSize(itemSize_);
    children_[i]->SetPosition(p);
    p = p + ComponentProduct(itemSize_, mask);
    if (i + 1 < children_.size()) p = p + ComponentProduct(inner, mask) * spacingFactor_;
  }
  // Takes the starting inset and the last item's length off again, leaving the distance between
  // the first and last item. Without margins, three items of 100 in 300 with gaps of 30 end at
  // 460, which leaves 260.
  SetChildrenMinSize(p - (inner - itemSize_) * 0.5f - ComponentProduct(itemSize_, mask));
  const float pitch = Along(Slot(1), direction_);
  // Only a changed pitch moves the offset, so an ordinary layout does not disturb a scroll under
  // way. A centring motion is left alone because Update derives the offset from its fraction. This
  // has to follow SetChildrenMinSize, which stores the new range.
  if (kept >= 0 && pitch != pitch_ && !centring_.active) {
    Along(offset_, direction_) = Along(Slot(static_cast<std::uint32_t>(kept)), direction_);
    Along(fraction_, direction_) = ScrollPhysics::Fraction(Along(offset_, direction_), Along(scrollRange_, direction_));
  }
  pitch_ = pitch;
}

void CoverFlowContainer::SetChildrenMinSize(Vec2 size) {
  scrollRange_ = size;
  // The container asks for no room along the scroll direction, since the content scrolls there;
  // the full length is kept in scrollRange_.
  Along(size, direction_) = 0.0f;
  WidgetContainer::SetChildrenMinSize(size);
}

// --- Touches ---

void CoverFlowContainer::HandlePointerEvent(PointerEvent& event) {
  touch_.Handle(
      *this, event, IsVertical(direction_),
      [this](const PointerEvent& e) { drag_ = drag_ + ComponentProduct(e.delta, AxisMask(direction_)); },
      [](const PointerEvent&) {});
}

// --- Motion ---

void CoverFlowContainer::Step() {
  // Keeps the container alive while listeners run, as the members are still used after OnScroll.
  const std::shared_ptr<CoverFlowContainer> self = Self();
  const bool vertical = IsVertical(direction_);
  bool moved = false;
  if (touch_.dragging) {
    moved = ScrollPhysics::FollowFinger(drag_, true, vertical, scrollRange_, offset_, velocity_);
  } else {
    moved = ScrollPhysics::Coast(offset_, velocity_);
    bool passedEnd = false;
    const auto pullTowards = [&passedEnd](float& o, float end) {
      o += (end - o) * ScrollPhysics::kPullBack;
      passedEnd = true;
    };
    if (offset_.x < 0.0f) pullTowards(offset_.x, 0.0f);
    if (offset_.y < 0.0f) pullTowards(offset_.y, 0.0f);
    if (vertical && offset_.y > scrollRange_.y) pullTowards(offset_.y, scrollRange_.y);
    if (!vertical && offset_.x > scrollRange_.x) pullTowards(offset_.x, scrollRange_.x);
    // Always towards the nearest item, so the carousel comes to rest centred.
    if (!passedEnd) offset_ = offset_ * (1.0f - ScrollPhysics::kPullBack) + GetSnapTarget() * ScrollPhysics::kPullBack;
  }
  drag_ = {};
  const float before = Along(fraction_, direction_);
  const float after = ScrollPhysics::Fraction(Along(offset_, direction_), Along(scrollRange_, direction_));
  // Stored before OnScroll, so its listeners see the new position.
  Along(fraction_, direction_) = after;
  if (after != before || moved) OnScroll->Raise(self);
  // Checked after OnScroll, so a listener that starts a centring motion there also puts off
  // OnSettled.
  const bool rests = (GetSnapTarget() - offset_).Length() < kSettledDistance && velocity_.Length() < kSettledSpeed &&
                     !touch_.dragging && !centring_.active;
  if (!rests) {
    moving_ = true;
  } else if (moving_) {
    moving_ = false;
    OnSettled->Raise(self);
  }
}

void CoverFlowContainer::Update(std::uint32_t ms) {
  const std::shared_ptr<CoverFlowContainer> self = Self();
  ScrollPhysics::Run(stepAccumulator_, ms, [this] { Step(); });
  if (centring_.active) {
    // Added in 64 bits and capped, so a very large ms ends the motion instead of wrapping to a
    // small elapsed time.
    centring_.elapsed = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(centring_.elapsed) + ms, std::numeric_limits<std::uint32_t>::max()));
    const float t =
        centring_.duration == 0
            ? 1.0f
            : std::min(static_cast<float>(centring_.elapsed) / static_cast<float>(centring_.duration), 1.0f);
    // Fast at first and slow at the end, as 1 - (1 - t)^4: halfway through the time, 0.9375 of the
    // way is done, so a motion from 0 to 0.8 stands at 0.75.
    const float u = 1.0f - t, u2 = u * u;
    const float fraction = centring_.start + (centring_.target - centring_.start) * (1.0f - u2 * u2);
    Along(fraction_, direction_) = fraction;
    Along(offset_, direction_) = fraction * Along(scrollRange_, direction_);
    centring_.active = centring_.elapsed < centring_.duration;
  }
  WidgetContainer::Update(ms);
}

// --- Drawing ---

float CoverFlowContainer::Opacity(float distance) const {
  // Distances count from the middle, so fadeBegin and fadeEnd are shares of half the size. With
  // size 400, begin 0.5, end 1 and floor 0.2, an item 150 away has q 0.5 and opacity 0.6.
  const float half = Along(size_, direction_) / 2.0f;
  const float begin = half * fadeBegin;
  const float range = half * (fadeEnd - fadeBegin);
  float q = 1.0f;
  // With no fade range every item past its begin is as far as the floor.
  if (distance > begin) q = range != 0.0f ? std::max(1.0f - (distance - begin) / range, 0.0f) : 0.0f;
  return fadeFloor + (1.0f - fadeFloor) * q;
}

void CoverFlowContainer::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  UpdateLayout(false);
  const auto n = static_cast<std::uint32_t>(children_.size());
  // Scale: full at the centre, none from one item width away.
  const float at = Along(offset_, direction_);
  for (std::uint32_t i = 0; i < n; ++i) {
    const float d = std::fabs(at - Along(Slot(i), direction_));
    const float ratio = itemSize_.x != 0.0f ? d / itemSize_.x : (d > 0.0f ? 1.0f : 0.0f);
    // With itemMainScale_ 0.5, the centred item is drawn at 1.5 times its size and one half an
    // item width away at 1.25.
    const float scale = 1.0f + itemMainScale_ * (1.0f - std::clamp(ratio, 0.0f, 1.0f));
    Widget& child = *children_[i];
    const Vec2 scaled = itemSize_ * scale;
    child.SetSize(scaled);
    // Half of the growth is taken off again, so an item grows around its own centre and stays on
    // its slot.
    child.SetPosition((size_ - itemSize_) * 0.5f + Slot(i) - (scaled - itemSize_) * 0.5f);
  }
  // The larger items are drawn later, on top.
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // Stable, so items of equal height keep their child order and do not swap layers from frame to
  // frame.
  std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
    return children_[a]->GetSize().y < children_[b]->GetSize().y;
  });
  for (std::uint32_t rank = 0; rank < n; ++rank) children_[order[rank]]->SetRenderLayer(rank);
  std::uint8_t clippingBefore = 0;
  if (clipRender) {
    const float pixels = PixelScale();
    const Vec2 g = GetGlobalPosition();
    clippingBefore = PushClip(painter, g * pixels, (g + size_) * pixels);
  }
  const float centre = Along(GetGlobalPosition() + size_ * 0.5f, direction_);
  // Called for its effect on sortedChildren_, so it must come after the new layers are set.
  GetSortedChildren();
  for (std::size_t i = 0; i < sortedChildren_.size(); ++i) {
    const std::shared_ptr<Widget> child = sortedChildren_[i];
    if (!child->IsVisible() || !child->IsOnScreen() || (clipRender && !child->OverlapsClosed(*this))) continue;
    const float distance = std::fabs(centre - Along(child->GetGlobalPosition() + child->GetSize() * 0.5f, direction_));
    const float alpha = std::clamp(std::trunc(Opacity(distance) * 255.0f), 0.0f, 255.0f);
    // The opacity goes into the top byte over white, so only alpha is changed: 0.6 gives 153, or
    // 0x99FFFFFF.
    painter.colourMultiplier = static_cast<std::int32_t>((static_cast<std::uint32_t>(alpha) << 24) | 0x00FFFFFFu);
    child->Render(painter, ms);
  }
  // Reset after the loop, or whatever is drawn next would take on the last item's opacity.
  painter.colourMultiplier = kNoModulation;
  if (clipRender) PopClip(painter, clippingBefore);
}

std::shared_ptr<Widget> CoverFlowContainer::Clone() const {
  auto copy = std::make_shared<CoverFlowContainer>();
  copy->CopyFrom(*this);
  // The settings are copied straight into the fields, past the setters and their layout marking.
  copy->direction_ = direction_;
  copy->columnCount_ = columnCount_;
  copy->itemMainScale_ = itemMainScale_;
  copy->itemHeightRatio_ = itemHeightRatio_;
  copy->spacingFactor_ = spacingFactor_;
  copy->fadeBegin = fadeBegin;
  copy->fadeEnd = fadeEnd;
  copy->fadeFloor = fadeFloor;
  return copy;
}
