#pragma once
// OnlineClock: the one wall clock every online timer reads (back-off waits, refresh timers, the
// server-time checks). The Game hands it its frame clock, so a headless run's simulated steps
// drive the online waits too; tests install a clock they move by hand. Main thread only.
#include <cstdint>
#include <functional>

class OnlineClock {
 public:
  // Milliseconds since 1970; an empty source restores the system clock.
  using Source = std::function<std::int64_t()>;
  static void SetSource(Source source);
  static std::int64_t NowMs();
  // Whole seconds since 1970 (the milliseconds divided down, rounding toward minus infinity).
  static std::int64_t NowSeconds();
};
