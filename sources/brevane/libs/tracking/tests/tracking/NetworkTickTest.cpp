// The one-second network tick on a driven clock: what each of the first thirty ticks does (buffer
// line, link step, probe, send trigger), the rate check's spam report and cumulative counts, the
// token renewal after two hours, and NOW's quicker rhythm.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TrackingSendingSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/DNSClient.h"
#include "tracking/NyraManager.h"
#include "tracking/QaSwitches.h"

namespace {

using trackingtest::EventsIn;

constexpr std::int64_t kNow = 1700000000;
constexpr char kNotInitialized[] = "Nyra is not initialized";

class NetworkTickTest : public trackingtest::SendingTest {
 protected:
  void SetUp() override {
    SendingTest::SetUp();
    // No online client: every request the link makes is logged as not possible.
    link_ = std::make_shared<vtotv3::NyraManager>();
    link_->Init(manager_.get());
    link_->serviceUrlKnown = true;
    link_->listenerRegistered = true;
    link_->tokenHeld = true;
    link_->tokenRequestTime = static_cast<std::uint32_t>(kNow);
    manager_->nyraManager = link_;
    store_->StartNetworkTimer(manager_->io);
  }
  void TearDown() override {
    VTOTv3::SetNowSwitch(false);
    SendingTest::TearDown();
    manager_.reset();
    link_.reset();
  }
  // Moves the clock one second and waits for the tick it fires.
  void Tick() {
    const std::uint64_t before = store_->ticksRun;
    ticks_.Advance(std::chrono::seconds(1));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (store_->ticksRun == before && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(store_->ticksRun, before + 1);
  }
  std::vector<std::shared_ptr<vtotv3::Event>> Intake(std::uint32_t type) {
    std::vector<std::shared_ptr<vtotv3::Event>> events;
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    for (const auto& event : store_->incomingQueue) {
      if (event->GetType() == type) events.push_back(event);
    }
    return events;
  }

  trackingtest::HandClock clock_{kNow};
  trackingtest::DrivenTicks ticks_;
  std::shared_ptr<vtotv3::NyraManager> link_;
};

TEST_F(NetworkTickTest, TheFirstThirtyTicks) {
  link_->listenerRegistered = false;  // so that each link step leaves a line
  manager_->dnsClient = std::make_shared<vtotv3::DNSClient>(manager_->io, *manager_);
  const bool plain = false;
  manager_->SetTrackingService("127.0.0.1:1", &plain);
  std::set<int> buffer, link, probe, trigger;
  for (int n = 1; n <= 30; ++n) {
    const std::size_t bufferLines = LogCount("Timer has fired for buffer!");
    const std::size_t linkLines = LogCount(kNotInitialized);
    const std::size_t triggers = Intake(0).size();
    Tick();
    if (LogCount("Timer has fired for buffer!") > bufferLines) buffer.insert(n);
    if (LogCount(kNotInitialized) > linkLines) link.insert(n);
    if (Intake(0).size() > triggers) trigger.insert(n);
    if (n == 24 || n == 25) {
      // The probe of tick 25 fails to connect to port 1; none ran before.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (n == 25 && manager_->dnsClient->GetState() == vtotv3::DNSClient::kReset &&
             std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (manager_->dnsClient->GetState() != vtotv3::DNSClient::kReset) probe.insert(n);
    }
  }
  EXPECT_EQ(buffer, (std::set<int>{6, 12, 18, 24, 30}));
  EXPECT_EQ(link, (std::set<int>{10, 20, 30}));
  EXPECT_EQ(probe, (std::set<int>{25}));
  EXPECT_EQ(trigger, (std::set<int>{30}));
  EXPECT_EQ(store_->tickCount, 0u);
  Tick();
  EXPECT_EQ(store_->tickCount, 1u);
  manager_->dnsClient->Stop();
}

TEST_F(NetworkTickTest, TheRateCheckReportsSpamAndSendsCumulativeCounts) {
  const std::uint32_t spammy = trackingtest::kPlainType;
  const std::uint32_t busy = trackingtest::kPrioType;
  for (int i = 0; i < 61; ++i) store_->Push(trackingtest::MakeEvent(spammy), true, false, true);
  for (int i = 0; i < 60; ++i) store_->Push(trackingtest::MakeEvent(busy), true, false, true);
  for (int n = 1; n <= 30; ++n) Tick();

  std::vector<std::string> reasons;
  for (const auto& event : EventsIn(store_->priorityPath)) {
    if (event->GetIntParameter(vtotv3::kErrorTrackerIdKey) == 153001) {
      reasons.push_back(event->GetStringParameter(vtotv3::kErrorReasonKey));
    }
  }
  EXPECT_EQ(reasons, (std::vector<std::string>{"[Manager]: (!) Detected spam with event of type: " +
                                               std::to_string(spammy) + " with amount 61 in the last 30 seconds."}));
  const auto counts = Intake(vtotv3::kLibraryControlType);
  ASSERT_EQ(counts.size(), 2u);
  const std::string first = counts[0]->GetStringParameter(vtotv3::kHasLoggedKey);
  const std::string second = counts[1]->GetStringParameter(vtotv3::kHasLoggedKey);
  const std::string spammyPair = "(" + std::to_string(spammy) + " : 61) # ";
  const std::string busyPair = "(" + std::to_string(busy) + " : 60) # ";
  EXPECT_TRUE(first == "Count of events: " + spammyPair || first == "Count of events: " + busyPair) << first;
  EXPECT_EQ(second, first + (first.find(spammyPair) != std::string::npos ? busyPair : spammyPair));
  EXPECT_EQ(store_->typeCounters.CountOf(spammy), 0u);
  EXPECT_EQ(store_->typeCounters.CountOf(busy), 0u);
}

TEST_F(NetworkTickTest, TheTokenIsRenewedOnlyPastTwoHours) {
  const std::size_t before = LogCount(kNotInitialized);
  clock_.Set(kNow + 7200);
  for (int n = 1; n <= 10; ++n) Tick();
  EXPECT_EQ(LogCount(kNotInitialized), before);
  clock_.Set(kNow + 7201);
  for (int n = 11; n <= 20; ++n) Tick();
  EXPECT_EQ(LogCount(kNotInitialized), before + 1);
}

TEST_F(NetworkTickTest, NowAsksForTheAddressAndSendsEveryTwoTicks) {
  VTOTv3::SetNowSwitch(true);
  link_->serviceUrlKnown = false;
  std::vector<std::size_t> resync, triggers;
  for (int n = 1; n <= 6; ++n) {
    Tick();
    resync.push_back(LogCount("Timer has fired for resync with Nyra!"));
    triggers.push_back(Intake(0).size());
  }
  EXPECT_EQ(resync, (std::vector<std::size_t>{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(triggers, (std::vector<std::size_t>{0, 1, 1, 2, 2, 3}));
}

}  // namespace
