#pragma once
// The monotonic time of the HTTP layer: the elapsed time of each update tick (which drives trimming
// and worker start time-outs) and the teardown's wait. Tests install a clock they drive by hand.
#include <cstdint>

namespace vtwebtools {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a monotonic clock.
  virtual std::uint64_t NowMs() = 0;
  // Lets the given milliseconds pass on this clock.
  virtual void SleepMs(std::int32_t milliseconds) = 0;

  // The system's monotonic clock; its sleep is vtwebtools::Sleep.
  static Clock& System();
};

}  // namespace vtwebtools
