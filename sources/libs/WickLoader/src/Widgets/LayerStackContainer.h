#pragma once
// LayerStackContainer: the root of the GUI layers. It holds only layers (BasicOverlayHandlers),
// takes its size limits as given, and passes a touch to the layers from the top down: to each
// enabled layer that shows a content, until one captures it or a modal layer has had it.
#include "WickLoader/Widgets/StackContainer.h"

class LayerStackContainer : public StackContainer {
  DECLARE_TYPE_IDENTITY(LayerStackContainer, "LayerStackContainer", StackContainer)

 public:
  LayerStackContainer() = default;

  // Only BasicOverlayHandlers are accepted (-1 otherwise).
  std::int32_t InsertChild(std::shared_ptr<Widget> child, std::uint32_t index, InsertMode mode) override;
  // The limits are stored as given, without clamping against each other.
  void SetMinSize(Vec2 size) override;
  void SetMaxSize(Vec2 size) override;
  void SetFixedSize(Vec2 size) override;
  void HandlePointerEvent(PointerEvent& event) override;
};
