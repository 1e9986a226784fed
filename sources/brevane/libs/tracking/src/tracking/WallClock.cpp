/*
 * Answers time queries through replaceable clocks: each Current reads an atomic pointer and falls
 * back to a static system clock when it is null. The release store in Install pairs with the
 * acquire load in Current, so a thread that sees a new clock also sees it fully built.
 */
#include "tracking/WallClock.h"

#include <atomic>
#include <ctime>

#include "ios/GameBridge.h"

namespace vtotv3 {
namespace {

class SystemWallClock final : public WallClock {
 public:
  std::int64_t NowSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

SystemWallClock& System() {
  static SystemWallClock clock;
  return clock;
}

std::atomic<WallClock*> installed{nullptr};

class SystemBootClock final : public BootClock {
 public:
  double UptimeSeconds() override { return static_cast<double>(GameBridge::GetSystemUptime()); }
};

std::atomic<BootClock*> installedBoot{nullptr};

}  // namespace

WallClock& WallClock::Current() {
  WallClock* clock = installed.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : System();
}

void WallClock::Install(WallClock* clock) { installed.store(clock, std::memory_order_release); }

BootClock& BootClock::Current() {
  static SystemBootClock system;
  BootClock* clock = installedBoot.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : system;
}

void BootClock::Install(BootClock* clock) { installedBoot.store(clock, std::memory_order_release); }

std::int64_t LocalUtcOffset(std::int64_t seconds) {
  const std::time_t now = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time that cannot be converted counts as UTC. Otherwise 1700000000 in Paris, on winter time,
  // gives 3600.
  if (localtime_r(&now, &local) == nullptr) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff);
}

}  // namespace vtotv3
