/*
 * Turns a locked queue of touch events into a table of slots that changes only when polled. Update
 * saves the old positions, replays the queue as it stood on entry, then frees the slots whose
 * touch had already ended. An event that comes too early for its slot goes back to the queue for
 * the next call.
 */
#include "Input/TouchInput.h"

namespace {
TouchInput* g_touch_input = nullptr;
}

TouchInput::TouchInput() { g_touch_input = this; }

TouchInput::~TouchInput() {
  if (g_touch_input == this) g_touch_input = nullptr;
}

TouchInput* TouchInput::Instance() { return g_touch_input; }

void TouchInput::Queue(std::int32_t id, std::int32_t kind, float x, float y) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back({id, kind, x, y});
}

void TouchInput::Update() {
  for (Slot& slot : slots_) {
    slot.changed = false;
    slot.previousX = slot.x;
    slot.previousY = slot.y;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count is taken once, so events put back during the loop are not met again. Down and up
    // queued together take three calls: down, then up, then the slot is freed.
    for (std::size_t n = queue_.size(); n > 0; --n) {
      const Event e = queue_.front();
      queue_.pop_front();
      Slot* slot = nullptr;
      for (Slot& s : slots_)
        if (s.id == e.id && s.id != -1) slot = &s;
      if (!slot) {
        if (e.kind != kDown) continue;
        for (Slot& s : slots_)
          if (s.id == -1) {
            slot = &s;
            break;
          }
        if (!slot) continue;  // an eleventh touch: no slot
        slot->id = e.id;
      }
      if (slot->changed) {
        // The slot already changed in this update: the event waits for the next one.
        queue_.push_back(e);
        continue;
      }
      if (e.kind == kDown) {
        slot->startX = slot->previousX = slot->x = e.x;
        slot->startY = slot->previousY = slot->y = e.y;
        slot->value = 0;
      } else {
        slot->x = e.x;
        slot->y = e.y;
      }
      // A move after a move leaves changed false, so several moves in one update collapse into the
      // last position.
      slot->changed = e.kind != slot->state;
      slot->state = e.kind;
    }
  }
  for (Slot& slot : slots_) {
    if (slot.id != -1 && !slot.changed && (slot.state == kUp || slot.state == kCancelled)) {
      slot.id = -1;
      slot.state = kNone;
    }
  }
}

void TouchInput::Reset() {
  for (Slot& slot : slots_) {
    slot.id = -1;
    slot.state = kNone;
    slot.changed = false;
    slot.value = 0;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
}
