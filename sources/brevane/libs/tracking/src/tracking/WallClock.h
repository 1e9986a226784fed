#pragma once
// The tracking SDK's wall clock: seconds since 1970-01-01 UTC for its time stamps and log lines.
// The system clock serves unless a test installs its own.
#include <cstdint>

namespace vtotv3 {

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::int64_t NowSeconds() = 0;

  // The clock in use.
  static WallClock& Current();
  // Installs a clock (null: the system's again). The caller keeps it alive while installed.
  static void Install(WallClock* clock);
};

// The device's boot clock: seconds since the device started, time spent suspended included. The
// system's (GameBridge::GetSystemUptime) serves unless a test installs its own.
class BootClock {
 public:
  virtual ~BootClock() = default;
  virtual double UptimeSeconds() = 0;

  static BootClock& Current();
  // Installs a clock (null: the system's again). The caller keeps it alive while installed.
  static void Install(BootClock* clock);
};

// The device's offset from UTC at the given time, in seconds (local minus UTC), by the C library's
// zone rules, daylight saving included.
std::int64_t LocalUtcOffset(std::int64_t seconds);

}  // namespace vtotv3
