#include "Widgets/LayerStackContainer.h"

#include "Widgets/BasicOverlayHandler.h"

std::int32_t LayerStackContainer::InsertChild(std::shared_ptr<Widget> child, std::uint32_t index, InsertMode mode) {
  if (!kiv::IsKindOf<BasicOverlayHandler>(child.get())) return -1;
  return StackContainer::InsertChild(std::move(child), index, mode);
}

void LayerStackContainer::SetMinSize(Vec2 size) {
  if (NearlyEqualSize(size, minSize_)) return;
  minSize_ = size;
  OnSizeLimitsChanged();
}

void LayerStackContainer::SetMaxSize(Vec2 size) {
  if (NearlyEqualSize(size, maxSize_)) return;
  maxSize_ = size;
  OnSizeLimitsChanged();
}

void LayerStackContainer::SetFixedSize(Vec2 size) {
  if (NearlyEqualSize(size, minSize_) && NearlyEqualSize(size, maxSize_)) return;
  minSize_ = size;
  maxSize_ = size;
  OnSizeLimitsChanged();
}

void LayerStackContainer::HandlePointerEvent(PointerEvent& event) {
  if (event.skip.get() == this) return;
  if (const std::shared_ptr<Widget> holder = event.capture.lock(); holder && holder.get() != this) return;
  if (clipChildrenEvents_ && !ContainsClosed(event.Position())) return;
  const std::shared_ptr<Widget> self = weak_from_this().lock();
  const std::size_t count = children_.size();
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = count - 1 - k;
    if (i >= children_.size()) continue;
    const std::shared_ptr<Widget> child = children_[i];
    const auto* layer = kiv::Cast<BasicOverlayHandler>(child.get());
    if (!layer || !layer->GetEnabledFlag() || layer->GetChildCount() == 0) continue;
    child->HandlePointerEvent(event);
    if (event.IsCaptured() || layer->IsModal()) return;
  }
}
