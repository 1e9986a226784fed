#pragma once
// A monotonic clock for the HTTP layer that tests drive by hand: time moves only when the test
// advances it or when the layer sleeps on it (a sleep passes at once, after letting other threads run).
#include <atomic>
#include <cstdint>
#include <thread>

#include "vtwebtools/Clock.h"

namespace testkit {

class ManualClock final : public vtwebtools::Clock {
 public:
  explicit ManualClock(std::uint64_t startMs = 1000) : now_(startMs) {}
  std::uint64_t NowMs() override { return now_.load(); }
  void SleepMs(std::int32_t milliseconds) override {
    if (milliseconds > 0) {
      now_.fetch_add(static_cast<std::uint64_t>(milliseconds));
      slept_.fetch_add(static_cast<std::uint64_t>(milliseconds));
    }
    std::this_thread::yield();
  }
  void Advance(std::uint64_t milliseconds) { now_.fetch_add(milliseconds); }
  // Milliseconds the layer has slept on this clock.
  std::uint64_t Slept() const { return slept_.load(); }

 private:
  std::atomic<std::uint64_t> now_;
  std::atomic<std::uint64_t> slept_{0};
};

}  // namespace testkit
