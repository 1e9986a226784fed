/*
 * Admits only overlay handlers as children and offers pointer events to them in turn until one
 * ends the walk; size limits are stored plainly and reported only on a noticeable change.
 */
#include "WickLoader/Widgets/LayerStackContainer.h"

#include "WickLoader/Widgets/BasicOverlayHandler.h"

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
  // Both limits must already match; if one differs, both are stored under a single notification.
  if (NearlyEqualSize(size, minSize_) && NearlyEqualSize(size, maxSize_)) return;
  minSize_ = size;
  maxSize_ = size;
  OnSizeLimitsChanged();
}

void LayerStackContainer::HandlePointerEvent(PointerEvent& event) {
  if (!PassesToChildren(event, clipChildrenEvents_ != 0)) return;
  VisitChildren(true, [&event](Widget& child) {
    const auto* layer = kiv::Cast<BasicOverlayHandler>(&child);
    // A disabled or empty layer is passed over before its modality is looked at, so it cannot
    // block the layers below it.
    if (!layer || !layer->GetEnabledFlag() || layer->GetChildCount() == 0) return true;
    child.HandlePointerEvent(event);
    return !event.IsCaptured() && !layer->IsModal();
  });
}
