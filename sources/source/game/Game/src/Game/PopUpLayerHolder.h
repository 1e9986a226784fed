#pragma once
// The GUI's layers and what the game keeps on them for pop-ups: the 16 GUI layers (their root is
// the GUI root), the painter the GUI is drawn with, and the stack of pop-ups on layer 11 (modal,
// shown while it holds a pop-up). Each frame the stack lets go of the pop-ups that have emptied
// their transform container.
#include <cstdint>
#include <climits>
#include <memory>

#include "WickLoader/LayerManager.h"

class GUIManager;
class WidgetContainer;
namespace kiv::video {
class Painter;
}

class PopUpLayerHolder {
 public:
  static constexpr std::uint32_t kStackLayer = 11;
  static inline const char* kStackName = "POPUP_STACK_CONTAINER";
  static inline const char* kTransformName = "POPUP_TRANSFORM_CONTAINER";

  // The layers are made (at the GUI's screen size) and become the GUI's root.
  explicit PopUpLayerHolder(GUIManager& gui);
  ~PopUpLayerHolder();

  // Drops emptied pop-ups from the stack; shows or hides the stack's layer when its count changed.
  void Update(std::uint32_t ms);
  // The GUI's screen and visible rectangle follow the display (in GUI units).
  void ResizeToDisplay(GUIManager& gui);

  LayerManager& Layers() { return layers_; }
  kiv::video::Painter& GetPainter() { return *painter_; }
  WidgetContainer& Stack() { return *stack_; }

 private:
  LayerManager layers_;
  std::unique_ptr<kiv::video::Painter> painter_;
  std::shared_ptr<WidgetContainer> stack_;
  // Unknown before the first update, which therefore settles the layer.
  std::uint32_t stackCount_ = UINT32_MAX;
};
