// The geolocator over a scripted location source on a queue whose main thread is the test's: the
// states as authorisation and fixes arrive, the re-check timer, reports after Stop, whole fixes for
// readers, and a Start that does not wait for a blocked main thread longer than its bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/PlatformConfig.h"
#include "platform/PlatformGeoLocator.h"
#include "testkit/LogCapture.h"
#include "thread/MainThreadQueue.h"

namespace {

// What a location manager would do, played by the test; every call is counted.
struct ScriptedSource : LocationSource {
  bool LocationServicesEnabled() override { return servicesOn; }
  void Begin(Delegate* d) override {
    delegate = d;
    ++begins;
  }
  void End() override { delegate = nullptr; }
  void RequestWhenInUseAuthorization() override { ++authorisationRequests; }
  void StartUpdatingLocation() override { ++updateStarts; }
  void StopUpdatingLocation() override { ++updateStops; }

  bool servicesOn = true;
  Delegate* delegate = nullptr;
  int begins = 0, authorisationRequests = 0, updateStarts = 0, updateStops = 0;
};

constexpr std::int32_t S(GeoLocatorState state) { return static_cast<std::int32_t>(state); }

class GeoLocatorTest : public ::testing::Test {
 protected:
  GeoLocatorTest() { queue_.SetMainThread(std::this_thread::get_id()); }
  std::atomic<std::int64_t> now_{1'000'000};
  kiv::MainThreadQueue queue_{[this] { return now_.load(); }};
  std::shared_ptr<ScriptedSource> source_ = std::make_shared<ScriptedSource>();
};

TEST_F(GeoLocatorTest, ServicesOffGiveSixAndNoTimer) {
  source_->servicesOn = false;
  PlatformGeoLocator locator(source_, &queue_);
  locator.Start();
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::ServicesUnavailable));
  EXPECT_TRUE(locator.IsRunning());
  EXPECT_EQ(queue_.Pending(), 0u);  // no re-check
  // State 6 is one to start from again.
  locator.Start();
  EXPECT_EQ(source_->begins, 2);
}

TEST_F(GeoLocatorTest, AuthorisationThenAFixAndTheRechecks) {
  PlatformGeoLocator locator(source_, &queue_);
  locator.Start();
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::Started));
  EXPECT_EQ(source_->authorisationRequests, 1);
  ASSERT_NE(source_->delegate, nullptr);
  source_->delegate->DidChangeAuthorizationStatus(0);  // never asked
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::NotAuthorized));
  EXPECT_EQ(source_->authorisationRequests, 2);
  source_->delegate->DidChangeAuthorizationStatus(4);  // granted
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::Pending));
  source_->delegate->DidUpdateLocation({48.85, 2.35, 35, 1000});
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::LocationAvailable));
  EXPECT_TRUE(locator.HasLocation());
  EXPECT_EQ(locator.GetLocation().latitude, 48.85);
  EXPECT_EQ(locator.GetLocation().horizontalAccuracy, 1000);
  EXPECT_GE(source_->updateStops, 1);
  // The first re-check: the fix answered the request, so the state stays 3.
  const int starts = source_->updateStarts;
  now_ += NativeGeoLocator::kRecheckMicros;
  queue_.Drain();
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::LocationAvailable));
  EXPECT_EQ(source_->updateStarts, starts + 1);
  // The next one finds the request unanswered: 4, silently.
  now_ += NativeGeoLocator::kRecheckMicros;
  queue_.Drain();
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::Pending));
  // Start while running does nothing.
  locator.Start();
  EXPECT_EQ(source_->begins, 1);
}

TEST_F(GeoLocatorTest, ErrorsAndAuthorisationStatuses) {
  const struct {
    bool servicesOn;
    bool error;  // else an authorisation change
    bool locationError;
    std::int32_t code;
    GeoLocatorState want;
  } cases[] = {
      {true, true, true, 1, GeoLocatorState::NotAuthorized},
      {false, true, true, 1, GeoLocatorState::ServicesUnavailable},
      {true, true, true, 0, GeoLocatorState::Pending},
      {true, true, false, 1, GeoLocatorState::Started},  // another service's error: ignored
      {true, false, false, 1, GeoLocatorState::ServicesUnavailable},
      {true, false, false, 2, GeoLocatorState::NotAuthorized},
      {false, false, false, 2, GeoLocatorState::ServicesUnavailable},
      {true, false, false, 3, GeoLocatorState::Pending},
      {true, false, false, 9, GeoLocatorState::Started},
  };
  for (const auto& c : cases) {
    auto source = std::make_shared<ScriptedSource>();
    PlatformGeoLocator locator(source, &queue_);
    locator.Start();
    source->servicesOn = c.servicesOn;
    if (c.error)
      source->delegate->DidFailWithError(c.locationError, c.code);
    else
      source->delegate->DidChangeAuthorizationStatus(c.code);
    EXPECT_EQ(locator.GetState(), S(c.want)) << c.error << " " << c.code << " services " << c.servicesOn;
  }
}

TEST_F(GeoLocatorTest, ReportsAfterStopAreDroppedAndARestartMakesAFreshManager) {
  PlatformGeoLocator locator(source_, &queue_);
  locator.Start();
  LocationSource::Delegate* delegate = source_->delegate;
  locator.Stop();
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::Stopped));
  EXPECT_EQ(source_->delegate, nullptr);
  delegate->DidUpdateLocation({1, 2, 3, 4});
  delegate->DidChangeAuthorizationStatus(4);
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::Stopped));
  EXPECT_FALSE(locator.HasLocation());
  // The re-check of the stopped manager does nothing.
  const int starts = source_->updateStarts;
  now_ += NativeGeoLocator::kRecheckMicros;
  queue_.Drain();
  EXPECT_EQ(source_->updateStarts, starts);
  locator.Stop();  // stopped already: nothing
  locator.Start();
  EXPECT_EQ(source_->begins, 2);
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::Started));
}

TEST_F(GeoLocatorTest, DestructionDetachesTheNativeSide) {
  {
    PlatformGeoLocator locator(source_, &queue_);
    locator.Start();
    ASSERT_NE(source_->delegate, nullptr);
  }
  // The source was released on the main thread (here at once); a timer still queued finds nothing.
  EXPECT_EQ(source_->delegate, nullptr);
  now_ += NativeGeoLocator::kRecheckMicros;
  const int starts = source_->updateStarts;
  queue_.Drain();
  EXPECT_EQ(source_->updateStarts, starts);
}

TEST_F(GeoLocatorTest, FixedLocationFromSettings) {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const kiv::PlatformConfig saved = config;
  config.locationMode = "fixed";
  config.fixedLatitude = 52.52;
  config.fixedLongitude = 13.40;
  {
    PlatformGeoLocator locator;  // the process-wide queue, whose main thread runs this test
    locator.Start();
    EXPECT_EQ(locator.GetState(), S(GeoLocatorState::Started));
    // Authorisation is granted and the fix arrives on later turns of the main thread.
    kiv::MainThreadQueue::Instance().Drain();
    kiv::MainThreadQueue::Instance().Drain();
    ASSERT_TRUE(locator.HasLocation());
    EXPECT_EQ(locator.GetLocation().latitude, 52.52);
    EXPECT_EQ(locator.GetLocation().longitude, 13.40);
    locator.Stop();
  }
  testkit::LogCapture log;
  config.locationMode = "gps";
  {
    PlatformGeoLocator locator;
    locator.Start();
    EXPECT_EQ(locator.GetState(), S(GeoLocatorState::ServicesUnavailable));
  }
  EXPECT_TRUE(log.Contains("unknown location mode"));
  config = saved;
}

TEST_F(GeoLocatorTest, NoReaderMixesTwoFixes) {
  PlatformGeoLocator locator(source_, &queue_);
  locator.Start();
  LocationSource::Delegate* delegate = source_->delegate;
  delegate->DidUpdateLocation({1, 1, 1, 1});
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        if (!locator.HasLocation()) continue;
        const GeoLocation l = locator.GetLocation();
        if (l.latitude != l.longitude || l.latitude != l.altitude || l.latitude != l.horizontalAccuracy)
          mixed.fetch_add(1);
      }
    });
  }
  for (int i = 2; i < 20000; ++i) {
    const double v = i;
    delegate->DidUpdateLocation({v, v, v, v});
  }
  stop = true;
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(mixed.load(), 0);
}

TEST_F(GeoLocatorTest, StartAndStopRacingABlockedMainThreadReturnAfterTheBound) {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::uint32_t saved = config.mainThreadWaitMs;
  config.mainThreadWaitMs = 50;
  testkit::LogCapture log;
  PlatformGeoLocator locator(source_, &queue_);
  // The main thread (this one) waits for the caller: it drains nothing until the caller returns.
  const auto began = std::chrono::steady_clock::now();
  std::thread([&locator] { locator.Start(); }).join();
  const auto waited = std::chrono::steady_clock::now() - began;
  EXPECT_GE(waited, std::chrono::milliseconds(50));
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::Started));
  EXPECT_EQ(source_->begins, 0);
  EXPECT_TRUE(log.Contains("Start returns before the main thread started the location source"));
  // The start still happens at the next drain.
  queue_.Drain();
  EXPECT_EQ(source_->begins, 1);
  std::thread([&locator] { locator.Stop(); }).join();
  EXPECT_EQ(locator.GetState(), S(GeoLocatorState::Stopped));
  EXPECT_TRUE(log.Contains("Stop returns before the main thread stopped the location source"));
  queue_.Drain();
  EXPECT_EQ(source_->delegate, nullptr);
  config.mainThreadWaitMs = saved;
}

}  // namespace
