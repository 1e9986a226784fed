#pragma once
// The online clock on a value the test moves, restored to the system clock afterwards.
#include <cstdint>

#include "Online/Tasks/OnlineClock.h"

namespace online_game_test {

class TestClock {
 public:
  explicit TestClock(std::int64_t startMs = 1'767'225'600'000) : now_(startMs) {
    OnlineClock::SetSource([this] { return now_; });
  }
  ~TestClock() { OnlineClock::SetSource(nullptr); }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;
  void Advance(std::int64_t ms) { now_ += ms; }
  std::int64_t Now() const { return now_; }

 private:
  std::int64_t now_;
};

}  // namespace online_game_test
