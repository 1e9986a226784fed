#pragma once
// The screen stack: every screen of the game lives on one of three layers (0 full-screen states,
// 2 pop-ups); a higher layer lies above a lower one. Screens are never pushed or popped directly:
// callers queue a screen or ask one to close, and the layer applies both at its next step, calling
// the screens' life-cycle operations in a fixed order. Barrier flags decide how far down updates,
// drawing and events reach. Beside the stack, the ScreenGroup keeps per layer a priority list of
// screens of which only the highest is shown (the pop-up queue). Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "Events/EventDispatcher.h"

namespace kiv::video {
class Painter;
}

// What a frame draws the screens with.
struct ScreenRenderContext {
  kiv::video::Painter* painter = nullptr;
};

class ScreenBase : public std::enable_shared_from_this<ScreenBase> {
 public:
  enum LifeFlag : std::uint16_t { kActive = 1, kSuspended = 2, kEntering = 4, kQueued = 8, kCloseRequested = 16 };
  enum BarrierFlag : std::uint16_t { kBarrierUpdate = 1, kBarrierRender = 2, kBarrierEvents = 4 };
  // The screen lists' states of a screen.
  enum GroupState : std::int32_t { kGroupNone = 0, kGroupDisplaced = 1, kGroupFinished = 2 };

  virtual bool HandleEvent(EventRecord&) { return false; }
  virtual ~ScreenBase() = default;
  // Pushed over the screen with coveredId (0: none).
  virtual void OnEnter(std::int32_t) {}
  virtual void OnExit() {}
  // uncoveredId: the screen whose removal uncovered this one (0 when just pushed).
  virtual void OnActivate(std::int32_t) {}
  virtual void OnDeactivate() {}
  virtual void Update(std::uint32_t) {}
  virtual void Render(ScreenRenderContext&) {}
  // A key that stands for the screen's main button (Enter, the space bar, the up arrow): answers
  // whether the screen pressed one; a screen without one answers false.
  virtual bool PressMainButton() { return false; }

  std::int32_t id = 0;
  std::uint16_t lifeFlags = 0;
  std::uint16_t barrierFlags = 0;
  // Read by the screen lists (the game's screens fill them): the key of ScreenGroup::FindScreen
  // and the list state.
  std::int32_t groupKind = 0;
  std::int32_t groupState = kGroupNone;
};

using ScreenPtr = std::shared_ptr<ScreenBase>;

// The screen that searches answer when they find nothing: id 0, does nothing.
class EmptyScreen final : public ScreenBase {};

class ScreenLayer {
 public:
  explicit ScreenLayer(std::int32_t index) : index_(index) {}

  // Sets the queued flag and appends the screen to the queue; it is pushed at the next step.
  void Queue(const ScreenPtr& screen);
  // The step: pops close-requested screens from the top, uncovers, pushes the queue, updates.
  void ApplyPending(std::uint32_t ms, bool isTop);
  void UpdateScreens(std::uint32_t ms);
  void RenderScreens(ScreenRenderContext& context);
  // Offers the event from the top down; true when a screen stopped it (barrier 4 or handled).
  bool DispatchEvent(EventRecord& event);
  // Asks the topmost screen not yet asked to close; the empty screen when there is none.
  ScreenPtr PopTop();
  ScreenPtr FindInStack(std::int32_t id) const;
  ScreenPtr FindInQueue(std::int32_t id) const;  // the empty screen when absent
  ScreenPtr FindActive(std::int32_t id) const;   // null when absent
  // Ends every queued screen, then the stack from the top.
  void Flush();

  bool Empty() const { return stack_.empty() && queue_.empty(); }
  bool HoldsBarrier(std::uint16_t mask) const;
  const std::vector<ScreenPtr>& Stack() const { return stack_; }
  const std::deque<ScreenPtr>& Queued() const { return queue_; }
  std::int32_t Index() const { return index_; }

 private:
  // Where the barrier walks start: the highest screen with the barrier, else the bottom.
  std::size_t FirstBelowBarrier(std::uint16_t barrier) const;

  std::vector<ScreenPtr> stack_;  // bottom first
  std::deque<ScreenPtr> queue_;   // oldest first
  std::int32_t index_;
  std::uint32_t openCount_ = 0;
};

class ScreenManager : public EventListener {
 public:
  static constexpr std::int32_t kLayerCount = 3;

  ScreenManager();
  ~ScreenManager() override;
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;
  // The screen manager while it lives; null otherwise.
  static ScreenManager* Instance();
  // The shared empty screen (null without a screen manager).
  static ScreenPtr Empty();

  ScreenLayer& Layer(std::int32_t index) { return layers_[static_cast<std::size_t>(index)]; }
  void QueueScreen(const ScreenPtr& screen, std::int32_t layer) { Layer(layer).Queue(screen); }

  void Update(std::uint32_t ms);
  void Render(ScreenRenderContext& context);
  bool HandleEvent(EventRecord& event) override;
  // The highest layer with a screen on its stack or in its queue; 0 when all are empty.
  std::int32_t TopLayer() const;
  // Going down from layer 2, the first layer holding a screen (stacked or queued) whose barrier
  // flags hold the mask; 0 when none does.
  std::int32_t LowestLayer(std::uint16_t mask) const;
  // layer 0 to 2: that layer; 3 or more: all layers from the top down.
  ScreenPtr FindScreen(std::int32_t id, std::int32_t layer) const;
  ScreenPtr FindQueuedScreen(std::int32_t id, std::int32_t layer) const;

 private:
  std::array<ScreenLayer, kLayerCount> layers_{ScreenLayer(0), ScreenLayer(1), ScreenLayer(2)};
  ScreenPtr empty_;
};

class ScreenList {
 public:
  explicit ScreenList(ScreenLayer& layer) : layer_(layer) {}
  // A shown screen that is not finished is marked finished and asked to close.
  ~ScreenList();

  void Add(const ScreenPtr& screen, std::int32_t priority);
  // Shows the highest entry (hold: shows nothing, closing what was shown).
  void Sort(bool hold);

  const ScreenPtr& Current() const { return current_; }
  const std::vector<std::pair<ScreenPtr, std::int32_t>>& Entries() const { return entries_; }

 private:
  ScreenPtr current_;
  std::vector<std::pair<ScreenPtr, std::int32_t>> entries_;
  ScreenLayer& layer_;
  bool dirty_ = false;
};

class ScreenGroup : public EventDispatcher {
 public:
  // Installs the process-wide group (null removes it).
  static void SetOwner(std::shared_ptr<ScreenGroup> group);
  static ScreenGroup* Instance();

  // Adds to the layer's list (made on first use, bound to that layer of the screen manager).
  void AddScreen(const ScreenPtr& screen, std::int32_t priority, std::int32_t layer);
  // The first entry of the layer's list whose screen has the group kind; null when none.
  ScreenPtr FindScreen(std::int32_t kind, std::int32_t layer) const;
  std::size_t Count(std::int32_t layer) const;
  // The layer's list (null until a screen was added to that layer).
  const ScreenList* List(std::int32_t layer) const {
    return layer >= 0 && layer < ScreenManager::kLayerCount ? lists_[static_cast<std::size_t>(layer)].get() : nullptr;
  }
  // When enabled, sorts each list (layer 0 first), holding while the hold count is not 0.
  void Refresh();
  // The loading screen holds the lists while it is entered.
  void AddHold() { ++holdCount_; }
  void ReleaseHold() {
    if (holdCount_ > 0) --holdCount_;
  }
  std::uint16_t HoldCount() const { return holdCount_; }

  bool enabled = false;

 private:
  std::array<std::shared_ptr<ScreenList>, ScreenManager::kLayerCount> lists_;
  std::uint16_t holdCount_ = 0;
};
