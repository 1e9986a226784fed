/*
 * A flag under the mutex carries the wake-up, so a call made while no pause is running is kept for
 * the next one.
 */
#include "vtwebtools/WakeUp.h"

#include <chrono>

namespace vtwebtools {

void WakeUp::Notify() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (notified_) return;
    notified_ = true;
  }
  condition_.notify_all();
}

void WakeUp::Pause(Clock& clock, std::int32_t milliseconds) {
  if (&clock != &Clock::System()) {
    clock.SleepMs(milliseconds);
    std::lock_guard<std::mutex> lock(mutex_);
    notified_ = false;
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (milliseconds > 0) {
    condition_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return notified_; });
  }
  // Cleared after a time-out too, so however many calls came in, they end one pause.
  notified_ = false;
}

}  // namespace vtwebtools
