#pragma once
// GuiLayers: the game's GUI holder, made once when the game starts and reachable process-wide while
// it lives. It holds the 16 GUI layers (their root is the GUI root), the queue of non-modal pop-up
// widgets on layer 5 (hidden, no touches), the stack of pop-ups on layer 11 (modal, shown while it
// holds a pop-up; only its top pop-up gets touches), the queue on layer 13 (shown, touches, no veil;
// the achievement notifications go there), the list of screen transitions, the queue of in-level
// notifications and the painter the GUI is drawn with. Each frame, after the screens are drawn,
// the stack lets go of the pop-ups that have emptied their transform container and the two queues
// move on.
//
// Tear-down, in this order: the pop-up stack, the two queues, the transitions (their root emptied,
// then the entries), the notification queue, the layers, the painter; then the process-wide
// pointer clears.
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/LayerManager.h"
#include "core/KivString.h"

class GUIManager;
class NotificationQueue;
class PopUpContainer;
class PopupStackContainer;
class Widget;
class WidgetContainer;
namespace kiv::video {
class Painter;
}

class GuiLayers {
 public:
  static constexpr std::uint32_t kStackLayer = 11;
  static constexpr std::uint32_t kLowQueueLayer = 5, kTopQueueLayer = 13;
  static inline const char* kStackName = "POPUP_STACK_CONTAINER";
  static inline const char* kTransformName = "POPUP_TRANSFORM_CONTAINER";

  // A screen transition: its widget, four texts and what it holds on to.
  struct Transition {
    std::shared_ptr<Widget> widget;
    kiv::String texts[4];
    std::shared_ptr<void> held;
  };
  struct TransitionList {
    std::shared_ptr<WidgetContainer> root;
    std::vector<Transition> entries;
  };

  // The layers are made (at the GUI's screen size) and become the GUI's root; becomes the
  // process-wide holder.
  explicit GuiLayers(GUIManager& gui);
  ~GuiLayers();
  GuiLayers(const GuiLayers&) = delete;
  GuiLayers& operator=(const GuiLayers&) = delete;

  // The holder while it lives; null otherwise.
  static GuiLayers* Instance();

  // Drops emptied pop-ups from the stack; shows or hides the stack's layer when its count changed.
  void Update(std::uint32_t ms);
  // The GUI's screen and visible rectangle follow the display (in GUI units).
  void ResizeToDisplay(GUIManager& gui);

  LayerManager& Layers() { return *layers_; }
  kiv::video::Painter& GetPainter() { return *painter_; }
  PopupStackContainer& Stack() { return *stack_; }
  // The queues of layers 5 and 13.
  PopUpContainer& LowQueue() { return *lowQueue_; }
  PopUpContainer& TopQueue() { return *topQueue_; }
  TransitionList& Transitions() { return transitions_; }
  NotificationQueue& Notifications() { return *notifications_; }

 private:
  std::unique_ptr<LayerManager> layers_;
  std::unique_ptr<PopUpContainer> lowQueue_;
  std::shared_ptr<PopupStackContainer> stack_;
  std::unique_ptr<PopUpContainer> topQueue_;
  TransitionList transitions_;
  std::unique_ptr<NotificationQueue> notifications_;
  std::int32_t reserved_ = -1;
  bool flag_ = false;
  std::unique_ptr<kiv::video::Painter> painter_;
  // Unknown before the first update, which therefore settles the layer.
  std::uint32_t stackCount_ = UINT32_MAX;
};
