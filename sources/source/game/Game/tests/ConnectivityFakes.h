#pragma once
// A connectivity watcher for the game's tests: its thread never checks on its own (its clock waits
// until the watcher ends), and its readings come from a script, one reading per read of the flags.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "Connectivity/ConnectivityWatcher.h"

// Answers the queued readings in order and repeats the last one; counts the reads.
struct ScriptedReachability : ReachabilityProvider {
  bool ReadFlags(std::uint32_t& flags) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++reads;
    if (readings.size() > 1) {
      flags = readings.front();
      readings.pop_front();
    } else {
      flags = readings.empty() ? 0 : readings.front();
    }
    return true;
  }
  std::mutex mutex;
  std::deque<std::uint32_t> readings;
  int reads = 0;
};

// Holds the watcher's thread in its first wait until the watcher ends.
struct HeldWatcherClock : WatcherClock {
  void Sleep(std::uint32_t) override {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return woken; });
  }
  void Wake() override {
    std::lock_guard<std::mutex> lock(mutex);
    woken = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool woken = false;
};

constexpr std::uint32_t kOffline = 0;
constexpr std::uint32_t kWiFiReading = kReachabilityReachable;
constexpr std::uint32_t kCellularReading = kReachabilityReachable | kReachabilityIsWWAN;

// A watcher over a script; the returned provider stays owned by the watcher.
inline std::unique_ptr<ConnectivityWatcher> ScriptedWatcher(ScriptedReachability*& provider) {
  auto script = std::make_unique<ScriptedReachability>();
  provider = script.get();
  return std::make_unique<ConnectivityWatcher>(std::move(script), std::make_unique<HeldWatcherClock>());
}

// Sets the watcher's Wi-Fi and internet flags. The status is read twice (internet first, then the
// kind of link), so a link that comes up between the two reads leaves Wi-Fi on without internet.
inline void SetConnectivity(ConnectivityWatcher& watcher, ScriptedReachability& provider, bool wifi, bool internet) {
  {
    std::lock_guard<std::mutex> lock(provider.mutex);
    provider.readings = {internet ? kCellularReading : kOffline, wifi ? kWiFiReading : kOffline};
  }
  watcher.Refresh();
}
