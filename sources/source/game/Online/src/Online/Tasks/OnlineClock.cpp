/*
 * Gives the time from an installed source or, without one, from the system clock.
 */
#include "Online/Tasks/OnlineClock.h"

#include <chrono>
#include <utility>

namespace {
OnlineClock::Source& Installed() {
  static OnlineClock::Source source;
  return source;
}
}  // namespace

void OnlineClock::SetSource(Source source) { Installed() = std::move(source); }

std::int64_t OnlineClock::NowMs() {
  if (const Source& source = Installed()) return source();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t OnlineClock::NowSeconds() {
  const std::int64_t ms = NowMs();
  // Integer division cuts toward zero, so negatives are rounded by hand: -1 ms gives -1 and -1001
  // ms gives -2, while 1999 ms gives 1.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
