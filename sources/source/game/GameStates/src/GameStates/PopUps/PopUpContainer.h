#pragma once
// PopUpContainer: a queue of non-modal pop-up widgets (the achievement notification and the like)
// shown one after the other. Each entry is wrapped into a new instance of the GUI template
// "popups/pop_up_container", whose springs place it, and slides in, stays and slides out through a
// transform container's three steps (show, hold, hide); then it goes and the next entry is built.
// The entries take no touches while they move or stay. The Game makes one for GUI layer 5 and one
// for layer 13 and updates them once per frame after the screens are drawn; the container widget
// itself is the layer's content.
//
// An entry whose content is null, or whose template is missing or lacks "popup_container", is
// dropped with a log line, so the queue never stops behind it.
#include <cstdint>
#include <deque>
#include <memory>

#include "core/KivString.h"

class StackContainer;
class TransformContainer;
class Widget;

// What an enqueuer fills.
struct QueuedPopUpDesc {
  // Stretch factors in the order top spring, transform stretch, bottom spring, left spring,
  // horizontal stretch, right spring.
  QueuedPopUpDesc(std::shared_ptr<Widget> content, float topSpring, float transformStretch, float bottomSpring,
                  float leftSpring, float horizontalStretch, float rightSpring);

  std::shared_ptr<Widget> content;
  // Sides (0 none, 1 top, 2 bottom, 3 left, 4 right) and easings of the show and hide steps.
  std::int32_t showDirection = 2;
  std::int32_t hideDirection = 2;
  std::int32_t showInterpolation = 2;
  std::int32_t hideInterpolation = 2;
  float topSpring = 0.0f;
  float bottomSpring = 0.0f;
  float transformStretch = 0.0f;
  float leftSpring = 0.0f;
  float rightSpring = 0.0f;
  float horizontalStretch = 0.0f;
  // Played when the entry is built; nothing when empty.
  kiv::String openSound;
};

class PopUpContainer {
 public:
  static constexpr const char* kContainerName = "POPUP_QUEUE_CONTAINER";
  static constexpr const char* kTemplate = "popups/pop_up_container";
  static constexpr const char* kStepsName = "POPUP_TRANSFORM_CONTAINER";

  struct Entry {
    std::int32_t id = 0;
    QueuedPopUpDesc desc;
    std::int32_t holdMs = 0;
    std::int32_t showMs = 0;
    std::int32_t hideMs = 0;
    // "POPUP_<id>", null until built.
    std::shared_ptr<TransformContainer> widget;
  };

  PopUpContainer();
  ~PopUpContainer();
  PopUpContainer(const PopUpContainer&) = delete;
  PopUpContainer& operator=(const PopUpContainer&) = delete;

  // Appends an entry with the next id of the process-wide counter (0 first). A hold of 0 would keep
  // the entry for good; enqueuers pass a positive one.
  void Enqueue(const QueuedPopUpDesc& desc, std::int32_t holdMs, std::int32_t showMs, std::int32_t hideMs);
  // Builds the first entry when it is not, drops it once its steps are done, shows the next one and
  // removes finished widgets from the container.
  void Update(std::uint32_t ms);

  const std::shared_ptr<StackContainer>& Container() const { return container_; }
  const std::deque<std::unique_ptr<Entry>>& Queue() const { return queue_; }

 private:
  // False when the entry cannot be shown (logged).
  bool Build(Entry& entry);

  std::shared_ptr<StackContainer> container_;
  std::deque<std::unique_ptr<Entry>> queue_;
};
