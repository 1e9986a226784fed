#pragma once
// TouchInput: the polled table of ten touch slots. Touch events are queued (under a lock) as they
// arrive and applied once a frame by Update, so that each slot changes state at most once per
// update and shows up or cancelled for exactly one update before it is freed.
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>

class TouchInput {
 public:
  enum State : std::int32_t { kNone = 0, kDown = 1, kMoved = 2, kUp = 4, kCancelled = 8 };
  static constexpr std::size_t kSlotCount = 10;

  struct Slot {
    std::int32_t id = -1;  // -1: free
    std::int32_t state = kNone;
    float startX = 0, startY = 0;
    float previousX = 0, previousY = 0;
    float x = 0, y = 0;
    bool changed = false;
    std::uint32_t value = 0;  // cleared at touch-down
  };

  TouchInput();
  ~TouchInput();
  TouchInput(const TouchInput&) = delete;
  TouchInput& operator=(const TouchInput&) = delete;
  // The table while it lives (the input manager owns it); null otherwise.
  static TouchInput* Instance();

  void OnTouchDown(std::int32_t id, float x, float y) { Queue(id, kDown, x, y); }
  void OnTouchMove(std::int32_t id, float x, float y) { Queue(id, kMoved, x, y); }
  void OnTouchUp(std::int32_t id, float x, float y) { Queue(id, kUp, x, y); }
  void OnTouchCancel(std::int32_t id, float x, float y) { Queue(id, kCancelled, x, y); }
  void Update();
  // Frees every slot and empties the queue.
  void Reset();

  const std::array<Slot, kSlotCount>& Slots() const { return slots_; }

 private:
  struct Event {
    std::int32_t id;
    std::int32_t kind;
    float x, y;
  };
  void Queue(std::int32_t id, std::int32_t kind, float x, float y);

  std::array<Slot, kSlotCount> slots_;
  std::mutex mutex_;
  std::deque<Event> queue_;
};
