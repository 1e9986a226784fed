/*
 * Orders overlays through their tags alone: Present and Dismiss change a tag and Refresh
 * rearranges the registered container. The hook SetContainer installs repeats this whenever that
 * container gains a subview, so a newly added view does not stay above the overlays.
 */
#include "webview/TopLayer.h"

#include <cstddef>
#include <utility>

namespace {

TopLayerContainer*& ContainerSlot() {
  static TopLayerContainer* container = nullptr;
  return container;
}

TopLayerContainer::SubviewAddedHook& PreviousHookSlot() {
  static TopLayerContainer::SubviewAddedHook previous;
  return previous;
}

}  // namespace

void TopLayer::Present(TopLayerView& view, std::uint16_t z) {
  // For z 200 the tag is 65536200; dividing by 65536 gives the mark 1000, and the low 16 bits give
  // 200 back.
  view.SetTag((kOverlayMark << 16) | z);
  Refresh();
}

void TopLayer::Dismiss(TopLayerView& view) {
  view.SetTag(0);
  Refresh();
}

void TopLayer::SetContainer(TopLayerContainer* container) {
  if (!container || container == ContainerSlot()) return;
  ContainerSlot() = container;
  const bool hooked = container->HasTopLayerHook();
  TopLayerContainer::SubviewAddedHook replaced =
      container->ReplaceSubviewAddedHook([](TopLayerContainer& receiver, TopLayerView& subview) {
        // A container registered earlier may still carry this hook; it runs the remembered hook
        // but no longer triggers a reorder.
        if (PreviousHookSlot()) PreviousHookSlot()(receiver, subview);
        if (&receiver == ContainerSlot()) Refresh();
      });
  // A container that already carried the hook keeps the previous implementation remembered before.
  if (!hooked) PreviousHookSlot() = std::move(replaced);
}

TopLayerContainer* TopLayer::Container() { return ContainerSlot(); }

void TopLayer::Refresh() {
  TopLayerContainer* container = ContainerSlot();
  if (!container) return;
  std::vector<TopLayerView*> overlays;
  for (TopLayerView* view : container->Subviews())
    if (view && IsOverlay(view->Tag())) overlays.push_back(view);
  for (std::size_t i = 0; i + 1 < overlays.size(); ++i)
    for (std::size_t j = i + 1; j < overlays.size(); ++j)
      if (Depth(overlays[j]->Tag()) < Depth(overlays[i]->Tag())) std::swap(overlays[i], overlays[j]);
  // Lowest z goes first, so each later view lands above it and the highest ends frontmost.
  for (TopLayerView* view : overlays) container->BringSubviewToFront(*view);
}
