/*
 * Both timers store a start time and compare it with the online clock when asked, so nothing has
 * to tick them; a clock that moved backwards counts as zero elapsed.
 */
#include "Online/Tasks/Timers.h"

#include <algorithm>
#include <cmath>

#include "Online/Tasks/OnlineClock.h"

BackoffTimer::BackoffTimer(std::uint32_t initialMs, std::uint32_t maximumMs)
    : start(OnlineClock::NowMs()), delay(initialMs), initialDelay(initialMs), maximumDelay(maximumMs) {}

void BackoffTimer::Arm(bool on) {
  armed = on;
  if (!on) return;
  start = OnlineClock::NowMs();
  // This class only resets the attempt count, so the owner must raise it. With 2000 and 5000 the
  // waits are 2000, 4000, then 5000 (8000 capped); capping before the integer conversion keeps a
  // huge count from overflowing.
  const double grown = static_cast<double>(initialDelay) * std::pow(2.0, static_cast<double>(attempt));
  delay = static_cast<std::int64_t>(std::min(grown, static_cast<double>(maximumDelay)));
}

bool BackoffTimer::WaitPassed() const { return std::max<std::int64_t>(0, OnlineClock::NowMs() - start) > delay; }

void BackoffTimer::Reset() {
  attempt = 0;
  delay = initialDelay;
  armed = false;
}

Timer::Timer(std::uint32_t durationMs) : start(OnlineClock::NowMs() - durationMs), duration(durationMs) {}

void Timer::Start(bool stop) {
  stopped = stop;
  start = OnlineClock::NowMs();
}

bool Timer::IsExpired() const {
  if (stopped) return false;
  return std::max<std::int64_t>(0, OnlineClock::NowMs() - start) >= static_cast<std::int64_t>(duration);
}

void Timer::Expire() { start = OnlineClock::NowMs() - duration; }
