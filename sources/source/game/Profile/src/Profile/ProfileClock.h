#pragma once
// ProfileClock: the one wall clock the save game reads (save dates, the energy counter's local
// time, the pacing of a retried write). The Game may hand it its frame clock; tests install a clock
// they move by hand. Main thread only.
#include <cstdint>
#include <functional>

class ProfileClock {
 public:
  // Milliseconds since 1970; an empty source restores the system clock. Answers the source it
  // replaces.
  using Source = std::function<std::int64_t()>;
  static Source SetSource(Source source);
  static std::int64_t NowMs();
  // Whole seconds since 1970 (rounding toward minus infinity).
  static std::int64_t NowSeconds();
};
