#pragma once
// LayerManager: the game's GUI root, a stack of 16 layers ("layermgr_layer0" to
// "layermgr_layer15") on which screens, pop-ups and the HUD put their widget trees by index.
// Layer 11, the pop-up layer, dims what lies below it while it is modal and shows a content.
// Layers start hidden, disabled, not modal and empty.
#include <cstdint>
#include <memory>

class LayerStackContainer;
class BasicOverlayHandler;
class Widget;

class LayerManager {
 public:
  static constexpr std::uint32_t kLayerCount = 16;
  static constexpr std::uint32_t kDimmingLayer = 11;

  LayerManager() = default;
  ~LayerManager();
  LayerManager(const LayerManager&) = delete;
  LayerManager& operator=(const LayerManager&) = delete;

  // Builds the root "layermgr_root", sized to the display in layout units, and its 16 layers.
  void Init();
  const std::shared_ptr<LayerStackContainer>& GetRoot() const { return root_; }

  // Shows or hides a layer (touches follow visibility) and sets whether it is modal.
  void ShowLayer(std::uint32_t index, bool visible, bool modal);
  // The content the layer is to show next (null closes the shown one).
  void SetLayerContent(std::uint32_t index, std::shared_ptr<Widget> content);
  // The content the layer shows now, or null.
  std::shared_ptr<Widget> GetLayerContent(std::uint32_t index) const;
  // Whether the layer is visible and on screen.
  bool IsLayerShown(std::uint32_t index) const;

  // The layer at index; null for an index past the layers (or before Init).
  BasicOverlayHandler* GetLayer(std::uint32_t index) const;

 private:
  std::shared_ptr<LayerStackContainer> root_;
};
