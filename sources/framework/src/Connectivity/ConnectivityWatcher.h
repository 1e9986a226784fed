#pragma once
// ConnectivityWatcher: whether the device reaches the internet, and whether through Wi-Fi, as three
// cached flags refreshed on a thread of its own (about 3 s after it starts, then every 10 s) and on
// request; observers hear when a periodic check finds the internet back. Observers are called on
// the watcher's thread with its lock held: they should only note the fact for the main thread.
//
// On Linux the reachability flags come from the kernel (KernelReachability, ios/Reachability.h):
// reachable when a default route leaves through an up, non-loopback interface, and through the
// cellular network when that interface is a mobile broadband modem. Status 1 means "reachable, not cellular", as on
// the phone: wired and wireless links both answer it, so the Wi-Fi flag stands for an unmetered
// link.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Listeners/ListenerList.h"
#include "ios/Reachability.h"

class ConnectivityObserver : public Listener {
 public:
  // The internet is reachable again (called on the watcher's thread).
  virtual void OnConnectionRestored() {}
};

// The status word: bits 0-7 Wi-Fi, 8-15 cellular, 16-23 internet.
std::uint32_t GetReachabilityStatus(ReachabilityProvider& provider);

// How the watcher waits between its steps; tests drive it.
class WatcherClock {
 public:
  virtual ~WatcherClock() = default;
  // Waits about ms milliseconds, or less once Wake was called.
  virtual void Sleep(std::uint32_t ms) = 0;
  // Ends the current and every later wait at once.
  virtual void Wake() = 0;
};

class ConnectivityWatcher {
 public:
  static constexpr std::uint32_t kStepMs = 100;
  static constexpr std::int32_t kCheckAfter = 9999;    // checks when the step counter passes this
  static constexpr std::int32_t kFirstCounter = 7000;  // the first check after 30 steps

  // Starts the thread. Null provider: the kernel's; null clock: the real one.
  explicit ConnectivityWatcher(std::unique_ptr<ReachabilityProvider> provider = nullptr,
                               std::unique_ptr<WatcherClock> clock = nullptr);
  ~ConnectivityWatcher();
  ConnectivityWatcher(const ConnectivityWatcher&) = delete;
  ConnectivityWatcher& operator=(const ConnectivityWatcher&) = delete;

  // Reads the status now on the caller's thread and stores the flags; nobody is told.
  void Refresh();
  void AddObserver(ConnectivityObserver* observer);
  void RemoveObserver(ConnectivityObserver* observer);

  bool IsWiFi();
  bool IsCellular();
  bool IsInternet();

 private:
  void ThreadMain();
  void Store(std::uint32_t word);

  std::unique_ptr<ReachabilityProvider> provider_;
  std::unique_ptr<WatcherClock> clock_;
  ListenerList<ConnectivityObserver> observers_;
  // Written by the destructor and read by the thread without the lock.
  std::atomic<bool> stop_{false};
  bool wifi_ = false;
  bool cellular_ = false;
  bool internet_ = false;
  std::mutex mutex_;
  std::thread thread_;
};
