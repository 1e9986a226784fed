/*
 * Polls the reachability provider from a worker thread and keeps the answer as three flags that
 * other threads can read. One mutex covers the flags, the provider calls and the observer list,
 * while the thread sleeps outside it so that callers aren't held up between checks. Shutdown has a
 * fixed order: raise the stop flag, wake the clock, join.
 */
#include "Connectivity/ConnectivityWatcher.h"

#include <chrono>
#include <utility>

#include "core/Log.h"

namespace {

class RealClock : public WatcherClock {
 public:
  void Sleep(std::uint32_t ms) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate ignores spurious wake-ups and catches a Wake that came before the wait. As
    // woken_ is never cleared, later sleeps return at once.
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return woken_; });
  }
  void Wake() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

}  // namespace

std::uint32_t GetReachabilityStatus(ReachabilityProvider& provider) {
  const bool internet = CurrentReachabilityStatus(provider) != 0;
  const std::int32_t status = CurrentReachabilityStatus(provider);
  // Status 1 gives 0x10001, status 2 gives 0x10100.
  return (status == 1 ? 1u : 0u) | (status == 2 ? 1u << 8 : 0u) | (internet ? 1u << 16 : 0u);
}

ConnectivityWatcher::ConnectivityWatcher(std::unique_ptr<ReachabilityProvider> provider,
                                         std::unique_ptr<WatcherClock> clock)
    : provider_(provider ? std::move(provider) : std::make_unique<KernelReachability>()),
      clock_(clock ? std::move(clock) : std::make_unique<RealClock>()) {
  // Started in the body, when every member the thread uses has been constructed.
  thread_ = std::thread([this] { ThreadMain(); });
}

ConnectivityWatcher::~ConnectivityWatcher() {
  // Raised before the wake so that the thread finds it set when its sleep ends.
  stop_.store(true);
  clock_->Wake();
  if (thread_.joinable()) thread_.join();
}

void ConnectivityWatcher::Store(std::uint32_t word) {
  wifi_ = (word & 0xFFu) != 0;
  cellular_ = (word >> 8 & 0xFFu) != 0;
  internet_ = (word >> 16 & 0xFFu) != 0;
}

void ConnectivityWatcher::ThreadMain() {
  std::int32_t counter = kFirstCounter;
  while (!stop_.load()) {
    // The counter adds up sleep steps, not measured time: 7000 + 30 * 100 = 10000 passes 9999, and
    // from 0 it takes 100 steps.
    if (counter > kCheckAfter) {
      std::lock_guard<std::mutex> lock(mutex_);
      const bool wasOnline = internet_;
      Store(GetReachabilityStatus(*provider_));
      // Only a change from offline to online is announced. The flag starts false, so a first check
      // that succeeds counts as one; a Refresh that already found the internet leaves no change to
      // see here.
      if (!wasOnline && internet_) observers_.ForEach([](ConnectivityObserver* o) { o->OnConnectionRestored(); });
      counter = 0;
    }
    clock_->Sleep(kStepMs);
    counter += static_cast<std::int32_t>(kStepMs);
  }
}

void ConnectivityWatcher::Refresh() {
  // The provider is read under the lock too: the thread's check uses the same one.
  std::lock_guard<std::mutex> lock(mutex_);
  Store(GetReachabilityStatus(*provider_));
}

void ConnectivityWatcher::AddObserver(ConnectivityObserver* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observers_.Add(observer);
}

void ConnectivityWatcher::RemoveObserver(ConnectivityObserver* observer) {
  // Waits for a check in progress, so removal can't overlap a notification.
  std::lock_guard<std::mutex> lock(mutex_);
  observers_.Remove(observer);
}

bool ConnectivityWatcher::IsWiFi() {
  std::lock_guard<std::mutex> lock(mutex_);
  return wifi_;
}
bool ConnectivityWatcher::IsCellular() {
  std::lock_guard<std::mutex> lock(mutex_);
  return cellular_;
}
bool ConnectivityWatcher::IsInternet() {
  std::lock_guard<std::mutex> lock(mutex_);
  return internet_;
}
