#pragma once
// A wake-up call for a loop that pauses between its passes: Notify ends the pause that runs, or the
// next one, at once, so work handed to the loop is taken up when it arrives instead of at the end of
// the loop's period. The period stays the loop's cadence when nothing arrives.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "vtwebtools/Clock.h"

namespace vtwebtools {

class WakeUp {
 public:
  WakeUp() = default;
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;

  // Ends the running pause, or makes the next one return at once.
  void Notify();
  // Pauses up to the milliseconds on the system's clock, ending early at a Notify made since the
  // previous pause returned. On any other clock (one a test drives by hand) it is that clock's sleep,
  // so the test keeps its hold on time.
  void Pause(Clock& clock, std::int32_t milliseconds);

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  bool notified_ = false;
};

}  // namespace vtwebtools
