/*
 * Waits out the rest of the target frame time on request, then derives frame time and rate from
 * the gap since the last tick.
 */
#include "thread/FrameTimer.h"

#include <chrono>

#include "thread/Thread.h"

namespace kiv {

std::int64_t FrameTimer::WallClockMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

FrameTimer::FrameTimer(Clock clock, Sleeper sleeper)
    : clock_(clock ? std::move(clock) : Clock(&FrameTimer::WallClockMicros)),
      sleeper_(sleeper ? std::move(sleeper) : Sleeper(&thread::Sleep)) {
  lastTick = clock_();
}

void FrameTimer::SetTargetRate(std::uint32_t rate) {
  targetRate = rate;
  // Whole division: 60 gives 16666, and rates above 1000000 give 0, which means no limit.
  targetFrameTime = rate ? 1000000 / rate : 0;
}

void FrameTimer::Tick(bool limit) {
  if (limit && targetFrameTime != 0) {
    const std::int64_t since = clock_() - lastTick;
    // A clock that stepped back counts as no time passed, which caps the wait at one frame.
    std::int64_t remaining = targetFrameTime - (since > 0 ? since : 0);
    for (;;) {
      const std::int64_t before = clock_();
      if (remaining > kSpinMicros) {
        sleeper_(static_cast<std::uint32_t>(remaining / 1000));
      } else if (remaining <= 0) {
        break;
      } else {
        sleeper_(0);
      }
      // Subtracts the time measured, not the time requested, since a sleep can overrun.
      remaining -= clock_() - before;
    }
  }
  const std::int64_t now = clock_();
  const std::int64_t d = now - lastTick;
  if (d <= 0) {
    frameTime = 0;
    measuredRate = 0.0f;
  } else {
    measuredRate = 1000.0f / (static_cast<float>(d) * 0.001f);
    frameTime = static_cast<std::uint32_t>(d) / 1000;
  }
  if (samples.empty()) samples.assign(kRingSize, Sample{});
  samples[ringIndex] = {now, measuredRate};
  // The mask wraps 63 to 0 and needs a power-of-two ring size.
  ringIndex = (ringIndex + 1) & (kRingSize - 1);
  lastTick = now;
}

}  // namespace kiv
