#pragma once
// WidgetEvent: the list of callbacks through which a widget tells its owners about presses, value
// changes, scrolling and finished animations. Owners connect a callable and keep the returned
// handle to disconnect it later; the widget raises the event synchronously, calling the
// callables in connection order.
//
// At most 1022 connections exist at once. Slots live in one array that only grows; freed slots are
// reused, and each handle carries the slot's 12-bit generation, which a disconnection must match,
// so a stale handle cannot remove the slot's next user (unless the slot was freed a multiple of
// 4096 times since).
//
// Raising is safe against the callables: a callable may connect, disconnect itself or others, or
// destroy the widget that owns the event. The event stays alive until the raise ends (events are
// held through shared pointers), a slot disconnected during a raise is not called again, and its
// callable is destroyed only after the outermost raise has finished.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What owners need to end connections without knowing the event's argument type.
class WidgetEventBase {
 public:
  virtual ~WidgetEventBase() = default;
  // False for 0, an index past the slots, a generation that is not the slot's, or a slot that is
  // not connected; otherwise the connection ends.
  virtual bool Disconnect(std::uint32_t handle) = 0;
  // Ends every connection, first to last; answers how many there were.
  virtual std::uint32_t DisconnectAll() = 0;
};

template <class Arg>
class WidgetEvent final : public WidgetEventBase, public std::enable_shared_from_this<WidgetEvent<Arg>> {
 public:
  using Callback = std::function<void(Arg)>;
  static constexpr std::uint32_t kMaxSlots = 1022;
  static constexpr std::uint32_t kNone = 0x3FF;

  WidgetEvent() = default;
  WidgetEvent(const WidgetEvent&) = delete;
  WidgetEvent& operator=(const WidgetEvent&) = delete;
  // The callables are destroyed from the last slot to the first.
  ~WidgetEvent() override {
    for (std::size_t i = slots_.size(); i-- > 0;) slots_[i].callback = nullptr;
  }

  // The handle of the new connection (never 0), or 0 when all slots are in use or the callable is
  // empty.
  std::uint32_t Connect(Callback callback) {
    if (!callback) return 0;
    if (First(freeList_) == kNone) {
      if (slots_.size() >= kMaxSlots) return 0;
      slots_.emplace_back();
      const auto index = static_cast<std::uint32_t>(slots_.size() - 1);
      freeList_ = Pack(index, index);
    }
    const std::uint32_t index = First(freeList_);
    Slot& slot = slots_[index];
    // Off the free list.
    const std::uint32_t nextFree = Next(slot.link);
    if (nextFree == kNone) {
      freeList_ = Pack(kNone, kNone);
    } else {
      SetPrevious(slots_[nextFree].link, kNone);
      freeList_ = Pack(nextFree, Last(freeList_));
    }
    // Onto the end of the active list.
    const std::uint32_t last = Last(activeList_);
    slot.link = Link(kNone, last, Generation(slot.link));
    if (last == kNone) {
      activeList_ = Pack(index, index);
    } else {
      SetNext(slots_[last].link, index);
      activeList_ = Pack(First(activeList_), index);
    }
    slot.callback = std::move(callback);
    slot.connected = true;
    slot.leaving = false;
    return (index + 1) | (Generation(slot.link) << 10);
  }

  bool Disconnect(std::uint32_t handle) override {
    const std::uint32_t position = handle & 0x3FF;
    if (position == 0 || position > slots_.size()) return false;
    const std::uint32_t index = position - 1;
    Slot& slot = slots_[index];
    if (!slot.connected || slot.leaving || Generation(slot.link) != ((handle >> 10) & 0xFFF)) return false;
    End(index);
    return true;
  }

  std::uint32_t DisconnectAll() override {
    // A destroyed callable may release the event's owner; the walk needs the event meanwhile.
    const std::shared_ptr<WidgetEvent> keep = this->weak_from_this().lock();
    std::uint32_t removed = 0;
    for (std::uint32_t index = First(activeList_); index != kNone;) {
      const std::uint32_t next = Next(slots_[index].link);
      if (!slots_[index].leaving) {
        End(index);
        ++removed;
      }
      index = next;
    }
    return removed;
  }

  // Calls every connected callable with the argument, in connection order; callables connected
  // during the raise are called in the same raise.
  void Raise(Arg arg) {
    const std::shared_ptr<WidgetEvent> keep = this->weak_from_this().lock();
    ++raising_;
    for (std::uint32_t index = First(activeList_); index != kNone; index = Next(slots_[index].link)) {
      Slot& slot = slots_[index];
      if (!slot.leaving) slot.callback(arg);
    }
    if (--raising_ == 0) FinishLeaving();
  }

  // Connected slots (also those that leave when the running raise ends).
  std::uint32_t ConnectionCount() const {
    std::uint32_t n = 0;
    for (std::uint32_t index = First(activeList_); index != kNone; index = Next(slots_[index].link)) ++n;
    return n;
  }
  std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(slots_.size()); }

 private:
  struct Slot {
    Callback callback;
    // Bits 0-9 next slot, 10-19 previous slot (kNone: none), 20-31 generation.
    std::uint32_t link = kNone | (kNone << 10);
    bool connected = false;
    // Disconnected during a raise: still linked, no longer called, freed when the raise ends.
    bool leaving = false;
  };

  static std::uint32_t First(std::uint32_t list) { return list & 0x3FF; }
  static std::uint32_t Last(std::uint32_t list) { return (list >> 10) & 0x3FF; }
  static std::uint32_t Pack(std::uint32_t first, std::uint32_t last) { return first | (last << 10); }
  static std::uint32_t Next(std::uint32_t link) { return link & 0x3FF; }
  static std::uint32_t Previous(std::uint32_t link) { return (link >> 10) & 0x3FF; }
  static std::uint32_t Generation(std::uint32_t link) { return link >> 20; }
  static std::uint32_t Link(std::uint32_t next, std::uint32_t previous, std::uint32_t generation) {
    return next | (previous << 10) | (generation << 20);
  }
  static void SetNext(std::uint32_t& link, std::uint32_t next) { link = (link & ~0x3FFu) | next; }
  static void SetPrevious(std::uint32_t& link, std::uint32_t previous) {
    link = (link & ~(0x3FFu << 10)) | (previous << 10);
  }

  // Ends a connection now, or (during a raise) once the raise is over.
  void End(std::uint32_t index) {
    if (raising_ > 0) {
      slots_[index].leaving = true;
      ++leavingCount_;
      return;
    }
    Free(index);
  }

  // Unlinks the slot from the active list, destroys its callable, counts its generation on and
  // appends it to the free list.
  void Free(std::uint32_t index) {
    Slot& slot = slots_[index];
    const std::uint32_t next = Next(slot.link), previous = Previous(slot.link);
    if (previous == kNone) {
      activeList_ = Pack(next, Last(activeList_));
    } else {
      SetNext(slots_[previous].link, next);
    }
    if (next == kNone) {
      activeList_ = Pack(First(activeList_), previous);
    } else {
      SetPrevious(slots_[next].link, previous);
    }
    Callback gone = std::move(slot.callback);
    slot.callback = nullptr;
    slot.connected = false;
    slot.leaving = false;
    const std::uint32_t lastFree = Last(freeList_);
    slot.link = Link(kNone, lastFree, (Generation(slot.link) + 1) & 0xFFF);
    if (lastFree == kNone) {
      freeList_ = Pack(index, index);
    } else {
      SetNext(slots_[lastFree].link, index);
      freeList_ = Pack(First(freeList_), index);
    }
  }

  void FinishLeaving() {
    if (leavingCount_ == 0) return;
    leavingCount_ = 0;
    for (std::uint32_t index = First(activeList_); index != kNone;) {
      const std::uint32_t next = Next(slots_[index].link);
      if (slots_[index].leaving) Free(index);
      index = next;
    }
  }

  // A deque keeps every slot in place while the array grows, so a running callable never moves.
  std::deque<Slot> slots_;
  std::uint32_t activeList_ = kNone | (kNone << 10);
  std::uint32_t freeList_ = kNone | (kNone << 10);
  std::uint32_t raising_ = 0;
  std::uint32_t leavingCount_ = 0;
};
