// The online framework's geolocation writer over this client and the back end's profile route,
// with a scripted fix: a stored location only clears the profile's mark, a mark set before the fix
// waits for it, and the one write of {"lat", "lon"} ends the writer's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "OnlineFramework/GeolocationToProfile/GeolocationToProfile.h"
#include "TavikFixture.h"
#include "online-client/storage/UserProfile.h"
#include "platform/PlatformGeoLocator.h"
#include "testkit/ManualClock.h"
#include "thread/MainThreadQueue.h"

namespace {

using online_test::ParseJson;

constexpr const char* kLocationPath = "/profiles/me/myprofile/location";

class GeolocationToProfileTest : public online_test::TavikUserProfileTest {
 protected:
  // The client merges the player's profile: the mark is set.
  void MergeProfile() {
    ASSERT_EQ(UserProfile::GetInstance()->Initialize(20, false, {}, nullptr), 0);
    ASSERT_TRUE(UserProfile::GetInstance()->fresh.load());
  }
  // Waits (bounded) for the queued write to reach the back end.
  bool WaitForLocation() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!storage_->Profile(Me()).isMember("location")) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  testkit::ManualClock clock_;
};

TEST_F(GeolocationToProfileTest, AStoredLocationOnlyClearsTheMark) {
  storage_->PutProfile("anonymous:" + AnonymousName(),
                       ParseJson(R"({"total_playtime": 0, "location": {"lat": 1.5, "lon": 2.5}})"));
  MergeProfile();
  GiveLocatorAFix(48.85, 2.35);
  GeolocationToProfile writer(nyra_, platform_, &clock_);
  EXPECT_FALSE(writer.Attempt());
  EXPECT_FALSE(UserProfile::GetInstance()->fresh.load());
  EXPECT_EQ(backend_.Hits(kLocationPath), 0u);
  EXPECT_EQ(storage_->Profile(Me())["location"], ParseJson(R"({"lat": 1.5, "lon": 2.5})"));
}

TEST_F(GeolocationToProfileTest, AMarkBeforeTheFixWaitsAndTheOneWriteEndsTheThread) {
  MergeProfile();
  GeolocationToProfile writer(nyra_, platform_, &clock_);
  // The platform's locator is stopped: nothing is sent and the mark stays for the fix.
  EXPECT_FALSE(writer.Attempt());
  EXPECT_TRUE(UserProfile::GetInstance()->fresh.load());

  GiveLocatorAFix(48.85, 2.35);
  std::atomic<bool> ended{false};
  std::thread thread([&] {
    writer.Run();
    ended.store(true);
  });
  // The accepted write ends the loop on its own; a loop still going after the bound is stopped.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ended.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(ended.load());
  EXPECT_TRUE(writer.running.load());
  writer.Stop();
  thread.join();
  ASSERT_TRUE(WaitForLocation());
  EXPECT_EQ(storage_->Profile(Me())["location"], ParseJson(R"({"lat": 48.85, "lon": 2.35})"));
  EXPECT_EQ(backend_.Hits(kLocationPath), 1u);
  // One check, then the one 500 ms pause after it.
  EXPECT_EQ(clock_.Slept(), 500u);
  EXPECT_FALSE(UserProfile::GetInstance()->fresh.load());
}

TEST_F(GeolocationToProfileTest, WithoutAMergedProfileTheLoopChecksEveryHalfSecondUntilStopped) {
  GiveLocatorAFix(48.85, 2.35);
  GeolocationToProfile writer(nyra_, platform_, &clock_);
  std::thread thread(&GeolocationToProfile::Run, &writer);
  while (clock_.Slept() < 5000) std::this_thread::yield();
  writer.Stop();
  thread.join();
  EXPECT_EQ(clock_.Slept() % 500, 0u);
  EXPECT_EQ(backend_.Hits(kLocationPath), 0u);
}

TEST_F(GeolocationToProfileTest, WithLocationServicesOffTheThreadSleepsUntilStoppedInsteadOfChecking) {
  MergeProfile();
  kiv::MainThreadQueue queue;
  queue.SetMainThread(std::this_thread::get_id());
  platform_->geoLocator = std::make_unique<PlatformGeoLocator>(LocationSource::FromSettings(), &queue);
  platform_->geoLocator->Start();
  ASSERT_EQ(platform_->geoLocator->GetState(), static_cast<std::int32_t>(GeoLocatorState::ServicesUnavailable));
  GeolocationToProfile writer(nyra_, platform_, &clock_);
  std::atomic<bool> ended{false};
  std::thread thread([&] {
    writer.Run();
    ended.store(true);
  });
  // A polling loop would have slept thousands of 500 ms periods on the manual clock by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(clock_.Slept(), 0u);
  EXPECT_FALSE(ended.load());
  writer.Stop();
  thread.join();
  EXPECT_TRUE(ended.load());
  EXPECT_EQ(backend_.Hits(kLocationPath), 0u);
  // The mark stays for a later writer.
  EXPECT_TRUE(UserProfile::GetInstance()->fresh.load());
  platform_->geoLocator.reset();  // before its main-thread queue goes
}

}  // namespace
