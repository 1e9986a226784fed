// The connectivity watcher with a scripted provider and a clock the test steps: the first check
// after 30 steps, one restore when the internet comes back, a forced refresh that tells nobody,
// the status word's rules, a prompt end, and the kernel's provider on this machine and on a made-up
// kernel tree.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "Connectivity/ConnectivityWatcher.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"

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

TEST(ReachabilityStatus, TheFlagRules) {
  struct Case {
    std::uint32_t flags;
    bool readable;
    std::int32_t status;
    std::uint32_t word;
  };
  const Case cases[] = {
      {0, true, 0, 0},
      {kReachabilityReachable, true, 1, 0x10001},
      {kReachabilityReachable | kReachabilityIsWWAN, true, 2, 0x10100},
      {kReachabilityReachable | kReachabilityConnectionRequired, true, 0, 0},
      {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnDemand, true, 1, 0x10001},
      {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnTraffic |
           kReachabilityInterventionRequired,
       true, 0, 0},
      {kReachabilityReachable, false, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptedProvider p;
    p.flags = c.flags;
    p.readable = c.readable;
    EXPECT_EQ(CurrentReachabilityStatus(p), c.status) << c.flags;
    EXPECT_EQ(GetReachabilityStatus(p), c.word) << c.flags;
  }
  ScriptedProvider local;
  local.flags = kReachabilityReachable | kReachabilityIsDirect;
  EXPECT_EQ(CurrentReachabilityStatus(local, true), 1);
  local.flags = kReachabilityReachable;
  EXPECT_EQ(CurrentReachabilityStatus(local, true), 0);

  testkit::LogCapture log;
  ScriptedProvider all;
  all.flags = kReachabilityIsWWAN | kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityIsDirect;
  CurrentReachabilityStatus(all);
  EXPECT_TRUE(log.Contains("Reachability Flag Status: WR -c----d networkStatusForFlags"));
}

TEST(KernelReachability, AnswersOnThisMachine) {
  KernelReachability kernel;
  std::uint32_t flags = 0xFFFFFFFFu;
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags & ~static_cast<std::uint32_t>(kReachabilityReachable), 0u);
  EXPECT_EQ((flags & kReachabilityReachable) != 0, !kernel.Interface().empty());
}

TEST(KernelReachability, ADefaultRouteThroughAnUpInterface) {
  testkit::TempDir root;
  const std::string header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
  auto route = [&](const std::string& lines) { root.Write("proc/net/route", header + lines); };
  root.Write("sys/class/net/eth0/flags", "0x1003\n");
  root.Write("sys/class/net/wlan0/flags", "0x1003\n");
  root.Write("sys/class/net/down0/flags", "0x1002\n");
  root.Write("sys/class/net/lo/flags", "0x9\n");
  KernelReachability kernel(root.Str());
  std::uint32_t flags = 0;

  route("eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");  // no default route
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, 0u);
  route("down0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");  // through a down interface
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, 0u);
  route("lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");  // through loopback
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, 0u);
  route("eth0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, static_cast<std::uint32_t>(kReachabilityReachable));
  EXPECT_EQ(kernel.Interface(), "eth0");
  route("../../x\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");  // a name that is no name
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, 0u);

  // IPv6 only, through the wireless interface.
  route("");
  root.Write("proc/net/ipv6_route",
             "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
             "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n");
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, static_cast<std::uint32_t>(kReachabilityReachable));
  EXPECT_EQ(kernel.Interface(), "wlan0");

  KernelReachability nothing((root.Path() / "missing").string());
  EXPECT_FALSE(nothing.ReadFlags(flags));
}

TEST(KernelReachability, OnlyAMobileBroadbandRouteIsCellular) {
  // Wired and wireless links are "reachable, not cellular" alike; a modem the kernel types "wwan"
  // is the cellular network.
  testkit::TempDir root;
  root.Write("sys/class/net/eth0/flags", "0x1003\n");
  root.Write("sys/class/net/wlan0/flags", "0x1003\n");
  root.Write("sys/class/net/wlan0/uevent", "DEVTYPE=wlan\nINTERFACE=wlan0\nIFINDEX=3\n");
  root.Write("sys/class/net/wlan0/wireless/.keep", "");
  root.Write("sys/class/net/wwan0/flags", "0x1091\n");
  root.Write("sys/class/net/wwan0/uevent", "DEVTYPE=wwan\nINTERFACE=wwan0\nIFINDEX=4\n");
  const struct {
    const char* routes;
    std::uint32_t word;
  } cases[] = {
      {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", 0x10001},
      {"wlan0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", 0x10001},
      {"wwan0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", 0x10100},
      {"wwan0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", 0},  // no default route
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routes);
    root.Write("proc/net/route", std::string("Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\t"
                                             "Window\tIRTT\n") +
                                     c.routes);
    KernelReachability kernel(root.Str());
    EXPECT_EQ(GetReachabilityStatus(kernel), c.word);
  }
}

}  // namespace
