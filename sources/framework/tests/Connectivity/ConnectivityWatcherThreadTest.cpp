// The connectivity watcher with a scripted provider and a clock the test steps: the first check
// after 30 steps, one restore when the internet comes back, a forced refresh that tells nobody,
// the status word's rules and a prompt end.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "Connectivity/ConnectivityWatcher.h"

namespace {

struct ScriptedProvider : ReachabilityProvider {
  bool ReadFlags(std::uint32_t& out) override {
    ++reads;
    if (alsoCount) ++*alsoCount;
    out = flags.load();
    return readable.load();
  }
  std::atomic<std::uint32_t> flags{0};
  std::atomic<bool> readable{true};
  std::atomic<int> reads{0};
  std::atomic<int>* alsoCount = nullptr;  // a count that outlives the provider
};

// Each Sleep waits until the test lets a step pass; Advance(n) returns once the thread has taken n
// steps and is waiting again (so whatever followed the steps has run).
struct SteppedClock : WatcherClock {
  void Sleep(std::uint32_t) override {
    std::unique_lock<std::mutex> lock(mutex);
    if (woken && lateSleeps) ++*lateSleeps;
    ++entered;
    changed.notify_all();
    changed.wait(lock, [this] { return allowed > 0 || woken; });
    if (allowed > 0) --allowed;
  }
  void Wake() override {
    std::lock_guard<std::mutex> lock(mutex);
    woken = true;
    changed.notify_all();
  }
  void Advance(int steps) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return entered > 0; });
    const int target = entered + steps;
    allowed += steps;
    changed.notify_all();
    changed.wait(lock, [&] { return entered >= target; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  int entered = 0;
  int allowed = 0;
  bool woken = false;
  std::atomic<int>* lateSleeps = nullptr;  // steps begun after Wake (owned by the test)
};

struct CountingObserver : ConnectivityObserver {
  void OnConnectionRestored() override { ++restores; }
  std::atomic<int> restores{0};
};

class ConnectivityWatcherThread : public ::testing::Test {
 protected:
  void Start() {
    auto provider = std::make_unique<ScriptedProvider>();
    auto clock = std::make_unique<SteppedClock>();
    provider_ = provider.get();
    clock_ = clock.get();
    watcher_ = std::make_unique<ConnectivityWatcher>(std::move(provider), std::move(clock));
    watcher_->AddObserver(&observer_);
  }
  ScriptedProvider* provider_ = nullptr;
  SteppedClock* clock_ = nullptr;
  CountingObserver observer_;
  std::unique_ptr<ConnectivityWatcher> watcher_;
};

TEST_F(ConnectivityWatcherThread, OfflineToOnlineGivesOneRestoreAtTheNextPeriodicCheck) {
  Start();
  clock_->Advance(29);
  EXPECT_EQ(provider_->reads.load(), 0);  // no check before 30 steps
  clock_->Advance(1);
  EXPECT_GT(provider_->reads.load(), 0);
  EXPECT_FALSE(watcher_->IsInternet());
  EXPECT_EQ(observer_.restores.load(), 0);

  provider_->flags = kReachabilityReachable;
  clock_->Advance(99);
  EXPECT_FALSE(watcher_->IsInternet());  // not checked yet
  clock_->Advance(1);
  EXPECT_TRUE(watcher_->IsInternet());
  EXPECT_TRUE(watcher_->IsWiFi());
  EXPECT_EQ(observer_.restores.load(), 1);
  clock_->Advance(200);  // still online: nobody is told again
  EXPECT_EQ(observer_.restores.load(), 1);
  watcher_->RemoveObserver(&observer_);
  EXPECT_EQ(observer_.referenceCount, 0);
}

TEST_F(ConnectivityWatcherThread, AForcedRefreshNotifiesNobodyNorDoesTheCheckAfterIt) {
  Start();
  clock_->Advance(30);
  provider_->flags = kReachabilityReachable | kReachabilityIsWWAN;
  watcher_->Refresh();
  EXPECT_TRUE(watcher_->IsInternet());
  EXPECT_TRUE(watcher_->IsCellular());
  EXPECT_FALSE(watcher_->IsWiFi());
  clock_->Advance(100);
  EXPECT_EQ(observer_.restores.load(), 0);
}

TEST_F(ConnectivityWatcherThread, DestructionReturnsWithinAStepAndACheck) {
  std::atomic<int> lateSleeps{0};
  std::atomic<int> reads{0};
  auto provider = std::make_unique<ScriptedProvider>();
  provider->alsoCount = &reads;
  auto clock = std::make_unique<SteppedClock>();
  clock->lateSleeps = &lateSleeps;
  SteppedClock* steps = clock.get();
  auto watcher = std::make_unique<ConnectivityWatcher>(std::move(provider), std::move(clock));
  steps->Advance(129);         // one step before the second check
  EXPECT_EQ(reads.load(), 2);  // the first check read the status twice
  // The thread waits in a step: destruction wakes it, and it ends without a further step or the
  // check that was due.
  watcher.reset();
  EXPECT_EQ(lateSleeps.load(), 0);
  EXPECT_EQ(reads.load(), 2);
}

TEST(ReachabilityStatus, TheStatusWord) {
  // The word packs the status: bits 0-7 Wi-Fi, 8-15 cellular, 16-23 internet.
  const struct {
    std::uint32_t flags;
    bool readable;
    std::uint32_t word;
  } cases[] = {
      {0, true, 0},
      {kReachabilityReachable, true, 0x10001},
      {kReachabilityReachable | kReachabilityIsWWAN, true, 0x10100},
      {kReachabilityReachable | kReachabilityConnectionRequired, true, 0},
      {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnDemand, true, 0x10001},
      {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnTraffic |
           kReachabilityInterventionRequired,
       true, 0},
      {kReachabilityReachable, false, 0},
  };
  for (const auto& c : cases) {
    ScriptedProvider p;
    p.flags = c.flags;
    p.readable = c.readable;
    EXPECT_EQ(GetReachabilityStatus(p), c.word) << c.flags;
  }
}

}  // namespace
