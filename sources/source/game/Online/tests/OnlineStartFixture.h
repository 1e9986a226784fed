#pragma once
// The online start-up's tests: a client that is not initialised yet, on the loopback back end as its
// data centre (one data centre, "eu"; every service located with "/locate"), with the back end's
// asset service ("NVS.JSON") and cloud storage (the standard profile); the online managers the
// coordinator reaches (job manager, start-up flags with a listener, version update, tracking
// signals, profile, online records) and the coordinator itself, whose internet flag the test sets.
// The online clock and the client's clock move only when the test moves them. Tests pin TZ=UTC.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testkit/AssetService.h"
#include "testkit/CloudStorageBackEnd.h"
#include "Events/EventDispatcher.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/VersionUpdateMgr.h"
#include "testkit/OnlineTestClock.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/OnlinePlayerData.h"
#include "Profile/ProfileManager.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/storage/UserProfile.h"
#include "platform/PlatformLayer.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/SecretsCheck.h"
#include "testkit/TempDir.h"
#include "testkit/OnlineClientRelease.h"
#include "tracking/EventStore.h"
#include "tracking/Stream.h"
#include "tracking/TrackingManager.h"
#include "tracking/TrackingManagerImpl.h"

namespace online_game_test {

// The client's clock, moved by hand (the HTTP layer measures its stall limit on it).
class HandClock final : public vtwebtools::Clock {
 public:
  std::uint64_t NowMs() override { return now_.load(); }
  void SleepMs(std::int32_t) override { std::this_thread::yield(); }
  void Advance(std::uint64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::uint64_t> now_{5000};
};

// The start-up progress events (type 8) in the order they were posted.
struct FlagListener : EventListener {
  bool HandleEvent(EventRecord& event) override {
    if (event.type == EventFlags::kEventType) seen.emplace_back(event.position, event.success);
    return false;
  }
  std::vector<std::pair<std::int32_t, bool>> seen;
};

// A listener of the standard profile's publications.
struct SyncListener : StandardProfileListener {
  void OnProfileSynced(bool success, const Json::Value& profile) override { heard.emplace_back(success, profile); }
  std::vector<std::pair<bool, Json::Value>> heard;
};

class OnlineStartTest : public ::testing::Test {
 protected:
  static constexpr const char* kNvsText = R"({"title": "A new version", "body": "Update now"})";

  void SetUp() override {
    const char* zone = std::getenv("TZ");
    savedZone_ = zone ? zone : "";
    hadZone_ = zone != nullptr;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    savedConfig_ = config;
    config.keychain = (dir_.Path() / "keychain").string();
    config.preferences = (dir_.Path() / "preferences").string();
    config.caches = (dir_.Path() / "caches").string();
    config.documents = (dir_.Path() / "documents").string();
    config.networkInterface = "brv-none0";
    config.localeCountry = "";
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    ASSERT_TRUE(backend_.Ok());
    const std::string self = "127.0.0.1:" + std::to_string(backend_.server.Port());
    backend_.SetDataCenters(
        "XX",
        R"([{"name": "eu", "status": "up", "preferred": true, "country_code": "US", "_datacenter_id": "id-eu"}])");
    backend_.SetConfig("/config/game", R"({"dressin": ")" + backend_.server.BaseUrl() + "\"}");
    backend_.SetConfig("/config/game/datacenters/eu/urls", R"({"dressin": ")" + backend_.server.BaseUrl() + "\"}");
    for (const char* service : {"auth", "asset", "storage"}) backend_.SetAddress(service, self);
    assets_.Set("NVS.JSON", {kNvsText, "\"nvs-1\""});
    Nyra::SetClock(&hand_);
    platform_ = PlatformLayer::Create();
    ASSERT_TRUE(platform_);
    nyra_ = Nyra::CreateInstance("game", platform_);
    ASSERT_TRUE(nyra_);
    // The tracking SDK keeps its files under the test's documents folder and knows the event the
    // connect tracker adds.
    trackingFacade_ = vtotv3::TrackingManager::CreateSingleInstance({});
    ASSERT_TRUE(trackingFacade_);
    trackingFacade_->Initialize(61523, "1.0.10", kTrackingDescriptor, "game", platform_);
    trackingFacade_->OnResume();
    EventDispatcher::SetMain(&dispatcher_);
    dispatcher_.AddListener(flags_.get(), flags_, 0);
    secrets_.Watch(backend_);
  }
  void TearDown() override {
    online_.reset();
    trackingFacade_.reset();
    EventDispatcher::SetMain(nullptr);
    if (nyra_) nyra_->StopThread();
    nyra_.reset();
    platform_.reset();
    testkit::WaitForOnlineClientRelease();
    Nyra::DispatchPendingCallbacks();
    Nyra::SetInitializedForTesting(false);
    Nyra::SetClock(nullptr);
    UserProfile::Shutdown();
    backend_.server.Stop();
    EXPECT_EQ(secrets_.Leaks(), std::vector<std::string>());
    kiv::PlatformConfig::Instance() = savedConfig_;
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    if (hadZone_) {
      ::setenv("TZ", savedZone_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  // Makes the coordinator (the Game does it after the online managers).
  OnlineManager& MakeCoordinator() {
    OnlineManager::Environment environment;
    environment.internet = [this] { return internet_; };
    environment.onlineReady = [this] { ++onlineReadyHooks_; };
    environment.crmReady = [this] { ++crmReadyHooks_; };
    environment.configListener = [this] { return &configListener_; };
    online_ = std::make_unique<OnlineManager>(std::move(environment));
    // No store catalogue in these tests: the CRM start-up's outcome is the test's.
    online_->crmInitializer.storeReady = [this] { return storeReady_; };
    return *online_;
  }

  // Frames as the Game runs them (the job manager, the coordinator, the client's deliveries), each
  // moving the online clock by stepMs, until the condition holds; false after ten seconds.
  template <typename Condition>
  bool Frames(Condition done, std::int64_t stepMs = 0) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      clock_.Advance(stepMs);
      jobs_.Update(16);
      if (online_) online_->Update();
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
    return true;
  }
  // One frame without waiting for anything.
  void Frame() {
    jobs_.Update(16);
    if (online_) online_->Update();
    Nyra::DispatchPendingCallbacks();
  }
  // The online clock set to the given distance after a timer's start.
  void ClockAt(const Timer& timer, std::int64_t afterStartMs) {
    clock_.Advance(timer.start + afterStartMs - clock_.Now());
  }

  // The events of the type in the tracking SDK's queue files, once the storing worker has written
  // at least one (bounded wait; the buffer flushes stand in for the SDK's network tick).
  std::size_t StoredTrackingEvents(std::uint32_t type) {
    std::size_t count = 0;
    for (int attempt = 0; attempt < 400 && count == 0; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (vtotv3::TrackingManagerImpl* manager = vtotv3::TrackingManagerImpl::GetInstance({})) {
        manager->store.RequestBufferFlush();
      }
      count = 0;
      for (const char* name : {"Priority.bin", "Stream.bin", "Batched.bin"}) {
        vtotv3::StreamReader reader((dir_.Path() / "documents" / "gv3" / name).string());
        reader.Open();
        std::vector<std::uint8_t> bytes;
        while (reader.Read(bytes).Ok()) {
          vtotv3::Event event;
          event.Deserialize(bytes);
          count += event.GetType() == type ? 1 : 0;
          bytes.clear();
        }
      }
    }
    return count;
  }

  std::string Me() {
    std::string name;
    EXPECT_EQ(nyra_->GetCredentialInfo(20, NyraContext::kCredentialUsername, name), 0);
    return "anonymous:" + name;
  }
  std::size_t FlagPosts(std::int32_t position) const {
    std::size_t count = 0;
    for (const auto& [at, success] : flags_->seen) count += at == position ? 1 : 0;
    return count;
  }

  testkit::TempDir dir_;
  testkit::OnlineBackEnd backend_;
  online_test::AssetService assets_{backend_};
  online_test::CloudStorageBackEnd storage_{backend_};
  testkit::SecretsCheck secrets_;
  HandClock hand_;
  TestClock clock_;
  EventDispatcher dispatcher_;
  std::shared_ptr<FlagListener> flags_ = std::make_shared<FlagListener>();
  EventFlags eventFlags_;
  OnlineJobMgr jobs_;
  VersionUpdateMgr versions_;
  AppTrackingManager tracking_;
  static constexpr char kTrackingDescriptor[] =
      R"({"version":3,"events":{"106282":{"params":[{"k":"interaction_result"}]}}})";
  std::shared_ptr<vtotv3::TrackingManager> trackingFacade_;
  ProfileManager profiles_;
  OnlinePlayerDataStore players_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  SyncListener configListener_;
  std::unique_ptr<OnlineManager> online_;
  bool internet_ = true;
  bool storeReady_ = true;
  int onlineReadyHooks_ = 0;
  int crmReadyHooks_ = 0;

 private:
  kiv::PlatformConfig savedConfig_;
  std::string savedZone_;
  bool hadZone_ = false;
};

}  // namespace online_game_test
