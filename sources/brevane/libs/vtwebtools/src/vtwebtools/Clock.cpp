#include "vtwebtools/Clock.h"

#include <chrono>

#include "vtwebtools/Thread.h"

namespace vtwebtools {
namespace {

class SystemClock final : public Clock {
 public:
  std::uint64_t NowMs() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
  void SleepMs(std::int32_t milliseconds) override { Sleep(milliseconds); }
};

}  // namespace

Clock& Clock::System() {
  static SystemClock* clock = new SystemClock();  // never destroyed: threads may read it at exit
  return *clock;
}

}  // namespace vtwebtools
