#include "WickLoader/Widgets/WidgetContainer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "WickLoader/GUIManager.h"
#include "core/FloatCompare.h"
#include "video/Painter.h"

namespace {

// A clip rectangle smaller than this many square pixels draws nothing at all.
constexpr float kMinClipArea = 0.01f;
// The redistribution of the box layout stops once the shares miss the room by no more than this.
constexpr float kShareTolerance = 0.1f;

}  // namespace

WidgetContainer::WidgetContainer() {
  hasLayout_ = 1;
  kiv::Locale::Normalize(layoutLocale_);
}

WidgetContainer::~WidgetContainer() { RemoveAllChildren(); }

void WidgetContainer::ChildrenChanged() {
  sortedStale_ = 1;
  sortedChildren_.clear();
}

void WidgetContainer::SetMargins(const Margins& margins) {
  if (margins == margins_) return;
  margins_ = margins;
  SetLayoutDirty();
}

void WidgetContainer::SetSpacing(float spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  SetLayoutDirty();
}

void WidgetContainer::SetLocalizeLayout(bool on) {
  if ((localizeLayout_ != 0) == on) return;
  localizeLayout_ = on ? 1 : 0;
  SetLayoutDirty();
}

Vec2 WidgetContainer::GetChildrenMinSize() const { return childrenMinSize_; }

std::uint32_t WidgetContainer::GetChildCount() const { return static_cast<std::uint32_t>(children_.size()); }

std::shared_ptr<Widget> WidgetContainer::GetChildAt(std::uint32_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

std::int32_t WidgetContainer::IndexOfChild(const std::shared_ptr<Widget>& child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i] == child) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t WidgetContainer::IndexOfChildByName(const kiv::String& name) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->GetName() == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::shared_ptr<Widget> WidgetContainer::FindChild(const kiv::String& name) const {
  const std::int32_t index = IndexOfChildByName(name);
  return index < 0 ? nullptr : children_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Widget> WidgetContainer::FindDescendant(const kiv::String& name) const {
  for (const std::shared_ptr<Widget>& child : children_) {
    if (child->GetName() == name) return child;
    if (const WidgetContainer* container = kiv::Cast<WidgetContainer>(child.get())) {
      if (std::shared_ptr<Widget> found = container->FindDescendant(name)) return found;
    }
  }
  return nullptr;
}

std::shared_ptr<Widget> WidgetContainer::FindByPath(const std::vector<kiv::String>& components) const {
  if (components.empty()) return nullptr;
  std::shared_ptr<Widget> found = FindChild(components[0]);
  for (std::size_t i = 1; i < components.size() && found; ++i) {
    const WidgetContainer* container = kiv::Cast<WidgetContainer>(found.get());
    if (!container) return nullptr;
    found = container->FindChild(components[i]);
  }
  return found;
}

std::int32_t WidgetContainer::AddChild(std::shared_ptr<Widget> child) {
  return InsertChild(std::move(child), GetChildCount(), InsertAfter);
}

bool WidgetContainer::IsSelfOrAncestor(const Widget* widget) const {
  for (const Widget* w = this; w; w = w->GetParentPointer()) {
    if (w == widget) return true;
  }
  return false;
}

std::int32_t WidgetContainer::InsertChild(std::shared_ptr<Widget> child, std::uint32_t index, InsertMode mode) {
  if (!child) return -1;
  if (FindChild(child->GetName())) return -1;
  // An index outside the list would write past it; a container inside itself would never end
  // its updates.
  const std::size_t count = children_.size();
  if ((mode == InsertBefore && index > count) || (mode == Replace && index >= count)) return -1;
  if (IsSelfOrAncestor(child.get())) return -1;
  MarkSortedStale();
  if (WidgetContainer* previous = child->GetParentPointer()) {
    previous->RemoveChild(child);
    // Some containers keep their children to themselves (the GUI layers): the child cannot move.
    if (child->GetParentPointer()) return -1;
  }
  ChildrenChanged();
  child->SetParent(this);
  childrenWithLayout_ += child->hasLayout_;
  std::int32_t result;
  std::shared_ptr<Widget> replaced;
  switch (mode) {
    case InsertBefore:
      children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
      result = static_cast<std::int32_t>(index);
      break;
    case Replace:
      replaced = std::move(children_[index]);
      replaced->SetParent(nullptr);
      childrenWithLayout_ -= replaced->hasLayout_;
      children_[index] = child;
      result = static_cast<std::int32_t>(index);
      break;
    default:
      if (static_cast<std::size_t>(index) + 1 < children_.size()) {
        children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index) + 1, child);
        result = static_cast<std::int32_t>(index) + 1;
      } else {
        children_.push_back(child);
        result = static_cast<std::int32_t>(children_.size()) - 1;
      }
      break;
  }
  RequestLayout();
  return result;
}

void WidgetContainer::RemoveChild(const std::shared_ptr<Widget>& child) {
  const std::int32_t index = child ? IndexOfChild(child) : -1;
  if (index >= 0) RemoveChildAt(static_cast<std::uint32_t>(index));
  MarkSortedStale();
}

void WidgetContainer::RemoveChildAt(std::uint32_t index) {
  if (index >= children_.size()) return;
  RequestLayout();
  // Held until the list is consistent again: the child may be destroyed with the last reference.
  const std::shared_ptr<Widget> child = children_[index];
  child->SetParent(nullptr);
  childrenWithLayout_ -= child->hasLayout_;
  children_.erase(children_.begin() + index);
  ChildrenChanged();
}

void WidgetContainer::RemoveAllChildren() {
  RequestLayout();
  // The children are released only once both lists are empty.
  std::vector<std::shared_ptr<Widget>> removed = std::move(children_);
  std::vector<std::shared_ptr<Widget>> sorted = std::move(sortedChildren_);
  children_.clear();
  sortedChildren_.clear();
  sortedStale_ = 1;
  childrenWithLayout_ = 0;
  for (const std::shared_ptr<Widget>& child : removed) child->SetParent(nullptr);
}

void WidgetContainer::SetClipChildrenEvents(bool on) { clipChildrenEvents_ = on ? 1 : 0; }

bool WidgetContainer::GetClipChildrenEvents() const { return clipChildrenEvents_ != 0; }

void WidgetContainer::OnChildRenamed(const std::shared_ptr<Widget>&) {}

void WidgetContainer::Layout() { layoutDirty_ = 0; }

void WidgetContainer::SetChildrenMinSize(Vec2 size) {
  size = ComponentMin(size, GetMaxSize());
  if (NearlyEqualSize(size, childrenMinSize_)) return;
  childrenMinSize_ = size;
  OnSizeLimitsChanged();
}

void WidgetContainer::SetLayoutDirty() { layoutDirty_ = 1; }

Vec2 WidgetContainer::GetChildOrigin() const { return parent_ ? parent_->GetChildOrigin() + position_ : position_; }

void WidgetContainer::SetSize(Vec2 size) {
  if (StoreClampedSize(size)) SetLayoutDirty();
}

float WidgetContainer::GetWidthForHeight(float height) {
  const Margins r = Margins::Resolve(margins_, {0.0f, height});
  const float inner = height - r.top - r.bottom;
  float m = 0.0f;
  for (const std::shared_ptr<Widget>& child : children_) m = std::max(m, child->GetWidthForHeight(inner));
  return AddMinimumMargins({m, 0.0f}).x;
}

float WidgetContainer::GetHeightForWidth(float width) {
  const Margins r = Margins::Resolve(margins_, {width, 0.0f});
  const float inner = width - r.left - r.right;
  float m = 0.0f;
  for (const std::shared_ptr<Widget>& child : children_) m = std::max(m, child->GetHeightForWidth(inner));
  return AddMinimumMargins({0.0f, m}).y;
}

Vec2 WidgetContainer::GetMinSize() const {
  return ComponentMax(ComponentMax(minSize_, GetContentMinSize()), childrenMinSize_);
}

bool WidgetContainer::PassesToChildren(const PointerEvent& event, bool clip) const {
  if (event.skip.get() == this) return false;
  if (const std::shared_ptr<Widget> holder = event.capture.lock(); holder && holder.get() != this) return false;
  return !clip || ContainsClosed(event.Position());
}

void WidgetContainer::DispatchToChildren(PointerEvent& event, bool clip, bool lastFirst) {
  if (!PassesToChildren(event, clip)) return;
  VisitChildren(lastFirst, [&event](Widget& child) {
    if (!child.GetEnabledFlag() || !child.IsVisible()) return true;
    child.HandlePointerEvent(event);
    return !event.IsCaptured();
  });
}

Vec2 WidgetContainer::AddMinimumMargins(Vec2 c) const { return Margins::AroundMinimum(margins_, c); }

Vec2 WidgetContainer::LargestChildMinSize() const {
  Vec2 m;
  for (const std::shared_ptr<Widget>& child : children_) m = ComponentMax(m, child->GetMinSize());
  return m;
}

void WidgetContainer::DeliverForwarded(PointerEvent& copy) {
  const std::shared_ptr<Widget> self = weak_from_this().lock();
  if (const std::shared_ptr<Widget> holder = copy.capture.lock()) {
    holder->HandlePointerEvent(copy);
    if (copy.IsCaptured()) return;
    // The holder let go: the others may take the touch, the holder is not asked again.
    copy.skip = holder;
    DispatchToChildren(copy, false, false);
    copy.skip.reset();
    return;
  }
  DispatchToChildren(copy, false, false);
}

void WidgetContainer::HandlePointerEvent(PointerEvent& event) {
  DispatchToChildren(event, clipChildrenEvents_ != 0, false);
}

void WidgetContainer::OnNotify(void* message) {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const std::shared_ptr<Widget> child = children_[i];
    child->OnNotify(message);
  }
}

void WidgetContainer::Update(std::uint32_t ms) {
  UpdateLayout(false);
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const std::shared_ptr<Widget> child = children_[i];
    child->Update(ms);
  }
}

void WidgetContainer::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  UpdateLayout(false);
  std::uint8_t clippingBefore = 0;
  if (!PushRenderClip(painter, clippingBefore)) return;
  GetSortedChildren();
  const Vec2 origin = GetChildOrigin();
  for (std::size_t i = 0; i < sortedChildren_.size(); ++i) {
    // The tests only read; a child is held for its Render, which may take it out of the list.
    const Widget& test = *sortedChildren_[i];
    const Vec2 at = test.GetParentPointer() == this ? origin + test.GetPosition() : test.GetGlobalPosition();
    if (!test.IsOnScreenAt(at) || !test.IsVisible()) continue;
    const std::shared_ptr<Widget> child = sortedChildren_[i];
    child->Render(painter, ms);
  }
  PopRenderClip(painter, clippingBefore);
}

bool WidgetContainer::PushRenderClip(kiv::video::Painter& painter, std::uint8_t& before) {
  if (!clipRender) return true;
  const float scale = PixelScale();
  const Vec2 g = GetGlobalPosition();
  const Vec2 p0 = g * scale, p1 = (g + size_) * scale;
  if ((p1.x - p0.x) * (p1.y - p0.y) < kMinClipArea) return false;
  before = PushClip(painter, p0, p1);
  return true;
}

void WidgetContainer::PopRenderClip(kiv::video::Painter& painter, std::uint8_t before) {
  if (clipRender) PopClip(painter, before);
}

void WidgetContainer::DebugRender(kiv::video::Painter& painter) {
  Widget::DebugRender(painter);
  GetSortedChildren();
  for (std::size_t i = 0; i < sortedChildren_.size(); ++i) {
    const std::shared_ptr<Widget> child = sortedChildren_[i];
    child->DebugRender(painter);
  }
}

std::shared_ptr<Widget> WidgetContainer::Clone() const {
  auto copy = std::make_shared<WidgetContainer>();
  copy->CopyFrom(*this);
  return copy;
}

void WidgetContainer::UpdateLayout(bool force) {
  if (force) {
    SetLayoutDirty();
  } else if (localizeLayout_) {
    const kiv::Locale current = GUIManager::CurrentLocale();
    const bool changed = current != layoutLocale_;
    layoutLocale_ = current;
    if (changed) SetLayoutDirty();
  }
  for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
    if (!layoutDirty_) {
      const float scale = PixelScale();
      const bool same = scale == lastPixelScale_;
      lastPixelScale_ = scale;
      if (same) return;
    }
    Layout();
    for (std::size_t i = 0; i < children_.size() && childrenWithLayout_ > 0; ++i) {
      if (!children_[i]->hasLayout_) continue;
      const std::shared_ptr<Widget> child = children_[i];
      child->UpdateLayout(false);
    }
  }
}

void WidgetContainer::RequestLayout() {
  SetLayoutDirty();
  if (parent_) parent_->RequestLayout();
}

void WidgetContainer::CopyFrom(const WidgetContainer& other) {
  CopyBase(other);
  clipRender = other.clipRender;
  clipChildrenEvents_ = other.clipChildrenEvents_;
  localizeLayout_ = other.localizeLayout_;
  margins_ = other.margins_;
  spacing_ = other.spacing_;
  lastPixelScale_ = other.lastPixelScale_;
  childrenMinSize_ = other.childrenMinSize_;
  sortedStale_ = 1;
  layoutDirty_ = 1;
  RemoveAllChildren();
  for (const std::shared_ptr<Widget>& child : other.children_) AddChild(child->Clone());
}

const std::vector<std::shared_ptr<Widget>>& WidgetContainer::GetSortedChildren() {
  if (sortedStale_) {
    sortedStale_ = 0;
    sortedChildren_ = children_;
    std::sort(sortedChildren_.begin(), sortedChildren_.end(),
              [](const std::shared_ptr<Widget>& a, const std::shared_ptr<Widget>& b) {
                return a->GetRenderLayer() < b->GetRenderLayer();
              });
  }
  return sortedChildren_;
}

float WidgetContainer::SumStretchFactors() const {
  float sum = 0.0f;
  for (const std::shared_ptr<Widget>& child : children_) sum += child->GetStretchFactor();
  return sum;
}

float WidgetContainer::NormalizeWeights(WeightBuffer& weights) const {
  weights.resize(children_.size());
  float sum = 0.0f;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    weights[i] = children_[i]->GetStretchFactor();
    sum += weights[i];
  }
  if (sum > 0.0f) {
    for (float& w : weights) w /= sum;
  }
  return sum;
}

namespace {

// Bit for bit: a kept layout must be the very one a new layout would make, signed zeros included.
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool SameBits(Vec2 a, Vec2 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }
bool SameBits(const Margins& a, const Margins& b) {
  return a.unitType == b.unitType && SameBits(a.top, b.top) && SameBits(a.bottom, b.bottom) &&
         SameBits(a.left, b.left) && SameBits(a.right, b.right);
}
// Whether a minimum that went from `before` to `now` leaves every clamp of the last layout as it
// was: per component the same, or both at or below everything the layout offered.
bool MinimumKeepsClamps(Vec2 now, Vec2 before, Vec2 lowest) {
  const auto keeps = [](float n, float b, float l) { return SameBits(n, b) || (n <= l && b <= l); };
  return keeps(now.x, before.x, lowest.x) && keeps(now.y, before.y, lowest.y);
}

}  // namespace

bool WidgetContainer::KeepsLastBoxLayout(bool vertical, bool mirrored, Vec2 box, const Margins& inner) const {
  const BoxLaidOut& last = boxLaidOut_;
  return last.vertical == vertical && last.mirrored == mirrored && SameBits(last.box, box) &&
         SameBits(last.inner, inner) && SameBits(last.spacing, spacing_);
}

void WidgetContainer::RecordBoxLayout(const std::vector<ShareSlot>& slots, bool vertical, bool mirrored, Vec2 box,
                                      const Margins& inner) {
  // Laid out again from the sizes it left, each first store would keep the same value when the
  // child holds exactly the final size and the first share, compared with that size, keeps what
  // it kept this time; the rest of the sharing then repeats step by step.
  bool settled = true;
  for (const ShareSlot& slot : slots) {
    const Vec2 again = NearlyEqualSize(slot.firstShare, slot.size) ? slot.size : slot.firstShare;
    settled = settled && SameBits(slot.left, slot.size) && SameBits(again, slot.firstKept);
  }
  boxLaidOut_ = {settled, vertical, mirrored, box, inner, spacing_};
}

void WidgetContainer::LayoutChildren(bool vertical) {
  const std::size_t n = children_.size();
  // The sharing works on a copy of each child's limits, weight and size: one virtual call per
  // limit instead of one per child and round, and the child is told its size once at the end.
  // The copy stores a size exactly as the child's own clamped store does, so the outcome is the same.
  // The slots of the last layout are taken over and handed back at the end; a layout nested inside
  // this one would find none and make its own.
  std::vector<ShareSlot> slots = std::move(shareSlots_);
  // The last layout stands when it settled and every input it read is the same bit for bit, or
  // for a minimum, different only below all that was offered: a layout would then make it again.
  bool keep = boxLaidOut_.settled && slots.size() == n;
  boxLaidOut_.settled = false;
  slots.resize(n);
  // 1. The children's minimum along and across the axis, with the gaps.
  const float gaps = n > 0 ? static_cast<float>(n - 1) * spacing_ : 0.0f;
  float cw = 0.0f, ch = 0.0f, factors = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Widget& child = *children_[i];
    ShareSlot& slot = slots[i];
    const Vec2 lo = child.GetMinSize(), hi = child.GetMaxSize(), size = child.GetSize();
    const float factor = child.GetStretchFactor();
    // Between here and the decision below only the box's own minimum is stored, which places no child.
    keep = keep && slot.child == &child && SameBits(slot.hi, hi) && SameBits(slot.factor, factor) &&
           SameBits(slot.left, size) && SameBits(slot.at, child.GetPosition()) &&
           MinimumKeepsClamps(lo, slot.lo, slot.lowest);
    slot.child = &child;
    slot.lo = lo;
    slot.hi = hi;
    slot.size = size;
    slot.factor = factor;
    factors += factor;
    if (vertical) {
      cw = std::max(cw, lo.x);
      ch += lo.y;
    } else {
      cw += lo.x;
      ch = std::max(ch, lo.y);
    }
  }
  if (n > 0) (vertical ? ch : cw) += gaps;
  // 2. With the margins around it. The box below already uses the new minimum, so a change of it
  // asks only the parent for a new layout, not a second pass of this one.
  const Vec2 minimum = AddMinimumMargins({cw, ch});
  const std::uint8_t dirtyBefore = layoutDirty_;
  SetChildrenMinSize(minimum);
  layoutDirty_ = dirtyBefore;
  // 3.-4. The box and the area inside the margins.
  const Vec2 box = ComponentMax(size_, minimum);
  const Margins r = Margins::Resolve(margins_, box);
  const bool mirrored = localizeLayout_ && !vertical && GUIManager::IsRightToLeftLanguage();
  if (keep && KeepsLastBoxLayout(vertical, mirrored, box, r)) {
    boxLaidOut_.settled = true;
    shareSlots_ = std::move(slots);
    return;
  }
  const float iw = box.x - r.left - r.right;
  const float ih = box.y - r.top - r.bottom;
  // 5.-6. The room to share and the weights.
  const float room = (vertical ? ih : iw) - gaps;
  for (ShareSlot& slot : slots) slot.weight = factors > 0.0f ? slot.factor / factors : slot.factor;
  const auto along = [vertical](const ShareSlot& slot) { return vertical ? slot.size.y : slot.size.x; };
  // 7. First sizing by share.
  float used = 0.0f;
  for (ShareSlot& slot : slots) {
    const float share = room * slot.weight;
    const Vec2 offer = vertical ? Vec2{iw, share} : Vec2{share, ih};
    slot.lowest = offer;
    slot.firstShare = slot.Clamp(offer);
    slot.Keep(slot.firstShare);
    slot.firstKept = slot.size;
    used += along(slot);
  }
  // 8. What the limits took or left is shared out again until it no longer changes anything.
  while (std::fabs(room - used) > kShareTolerance) {
    const float rest = room - used;
    float next = 0.0f;
    for (ShareSlot& slot : slots) {
      const float d = rest * slot.weight;
      if (std::fabs(d) > kiv::kFloatEpsilon) {
        const Vec2 s = slot.size;
        slot.Store(vertical ? Vec2{s.x, s.y + d} : Vec2{s.x + d, s.y});
      }
      next += along(slot);
    }
    if (kiv::NearlyEqual(next, used)) break;
    used = next;
  }
  for (std::size_t i = 0; i < n; ++i) {
    Widget& child = *children_[i];
    if (slots[i].size.x != child.GetSize().x || slots[i].size.y != child.GetSize().y) child.SetSize(slots[i].size);
  }
  // 9.-10. Placement from the origin, centred across the axis; mirrored for right-to-left.
  float cursor = vertical ? r.top : r.left;
  for (std::size_t k2 = 0; k2 < n; ++k2) {
    const std::size_t i = mirrored ? n - 1 - k2 : k2;
    Widget& child = *children_[i];
    const Vec2 s = child.GetSize();
    if (vertical) {
      child.SetPosition({r.left + (iw - s.x) * 0.5f, cursor});
      cursor += s.y + spacing_;
    } else {
      child.SetPosition({cursor, r.top + (ih - s.y) * 0.5f});
      cursor += s.x + spacing_;
    }
    slots[i].left = s;
    slots[i].at = child.GetPosition();
  }
  RecordBoxLayout(slots, vertical, mirrored, box, r);
  shareSlots_ = std::move(slots);
}
