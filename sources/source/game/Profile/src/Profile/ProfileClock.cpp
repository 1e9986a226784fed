/*
 * Reads the time from the installed source, or from the system clock while the source is empty.
 */
#include "Profile/ProfileClock.h"

#include <chrono>
#include <utility>

namespace {
ProfileClock::Source& CurrentSource() {
  static ProfileClock::Source source;
  return source;
}
}  // namespace

ProfileClock::Source ProfileClock::SetSource(Source source) {
  Source previous = std::move(CurrentSource());
  CurrentSource() = std::move(source);
  return previous;
}

std::int64_t ProfileClock::NowMs() {
  if (const Source& source = CurrentSource()) return source();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t ProfileClock::NowSeconds() {
  const std::int64_t ms = NowMs();
  // Integer division truncates toward zero, so negative times take their own branch: -1 ms gives
  // -(1000 / 1000) = -1.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
