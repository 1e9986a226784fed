// The game services: the nine services made in their order, each after its log line, handed to
// each other as weak references; released in their own order; a second creation of any service
// yields nothing while the first lives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Bramlib/SocialEventsManager.h"
#include "Bramlib/SocialEventsManagerImpl.h"
#include "KivSystem/System.h"
#include "GameServices/GameServices.h"
#include "OfflineItemsV2/OfflineStore.h"
#include "Online/SaveGame/SaveGameManager.h"
#include "core/PlatformConfig.h"
#include "crm/CrmManager.h"
#include "online-client/core/Nyra.h"
#include "OnlineFramework/OnlineFramework.h"
#include "platform/PlatformGeoLocator.h"
#include "platform/PlatformLayer.h"
#include "popupslib/PopUpsLib.h"
#include "testkit/FakeVideo.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"
#include "tracking/TrackingManager.h"

namespace {

const std::string kClientId = "2817:61523:1.0.10:ios:appstore";

// The "[GameServices]" lines of the capture, without their prefixes.
std::vector<std::string> ServiceLines(testkit::LogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines()) {
    const std::size_t at = line.find("[GameServices] ");
    if (at == std::string::npos) continue;
    std::string text = line.substr(at);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines.push_back(text);
  }
  return lines;
}

class GameServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.keychain = (dir_.Path() / "keychain").string();
    config.preferences = (dir_.Path() / "preferences").string();
    config.caches = (dir_.Path() / "caches").string();
    config.documents = (dir_.Path() / "documents").string();
    config.networkInterface = "brv-none0";
  }
  void TearDown() override {
    GameServices::Destroy();
    GameServices::SetCrmWiring(nullptr);
    Nyra::DispatchPendingCallbacks();
    kiv::PlatformConfig::Instance() = saved_;
  }

  testkit::TempDir dir_;
  kiv::PlatformConfig saved_;
};

TEST_F(GameServicesTest, CreateMakesTheNineServicesInOrderAndDestroyReleasesThemInItsOwn) {
  testkit::LogCapture log;
  bool wired = false;
  GameServices::SetCrmWiring([&wired](CrmManager& crm) { wired = crm.enabled; });
  GameServices* services = GameServices::Create(kClientId);
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(ServiceLines(log), (std::vector<std::string>{
                                   "[GameServices] create `Platform`",
                                   "[GameServices] no location is known: location services are off (no fixed "
                                   "location is set)",
                                   "[GameServices] create `Nyra`",
                                   "[GameServices] create `TrackingManager`",
                                   "[GameServices] create `PopUpsControl`",
                                   "[GameServices] create `CrmManager`",
                                   "[GameServices] create `OnlineFramework`",
                                   "[GameServices] create `OfflineStore`",
                                   "[GameServices] create `SaveGameManager`",
                                   "[GameServices] create `SocialEventsManager`",
                                   "[GameServices] instances created",
                               }));
  // Every service exists, and is the process-wide one.
  EXPECT_EQ(services->GetPlatform(), PlatformLayer::GetInstance().lock());
  EXPECT_EQ(services->GetNyra(), Nyra::GetInstance().lock());
  EXPECT_EQ(services->GetTrackingManager(), vtotv3::TrackingManager::GetInstance());
  EXPECT_EQ(services->GetPopUpsControl(), PopUpsLib::GetInstance());
  EXPECT_EQ(services->GetCrmManager(), CrmManager::GetInstance());
  EXPECT_EQ(services->GetOnlineFramework(), OnlineFramework::GetInstance());
  EXPECT_EQ(services->GetOfflineStore(), OfflineStore::GetInstance());
  ASSERT_NE(services->GetSaveGameManager(), nullptr);
  ASSERT_NE(services->GetSocialEventsManager(), nullptr);
  for (const bool made : {!!services->GetPlatform(), !!services->GetNyra(), !!services->GetTrackingManager(),
                          !!services->GetPopUpsControl(), !!services->GetCrmManager(), !!services->GetOnlineFramework(),
                          !!services->GetOfflineStore()})
    EXPECT_TRUE(made);
  // The CRM manager runs per frame and got the game's wiring; the pop-ups work in their own folder;
  // the framework knows the product code; the social events found their three services.
  EXPECT_TRUE(wired);
  EXPECT_EQ(services->GetPopUpsControl()->WorkDirectory(), "popup_lib_wd/");
  EXPECT_EQ(services->GetOnlineFramework()->ProductCode(), "2817");
  EXPECT_TRUE(services->GetSocialEventsManager()->IsInitialized());
  // No service keeps another alive: only the slots hold them (the social events worker holds the
  // platform layer while it looks for its store, and has let it go once it tries to authorise).
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!log.Contains("authorisation failed") && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(services->GetPlatform().use_count(), 1);
  EXPECT_EQ(services->GetTrackingManager().use_count(), 1);
  EXPECT_EQ(services->GetCrmManager().use_count(), 1);
  // The CRM manager keeps the pop-ups library weakly.
  EXPECT_EQ(services->GetPopUpsControl().use_count(), 1);

  // A second creation changes nothing.
  EXPECT_EQ(GameServices::Create(kClientId), services);
  EXPECT_EQ(log.Count("[GameServices] instances created"), 1u);

  std::weak_ptr<CrmManager> crm = services->GetCrmManager();
  std::weak_ptr<vtotv3::TrackingManager> tracking = services->GetTrackingManager();
  std::weak_ptr<OnlineFramework> framework = services->GetOnlineFramework();
  std::weak_ptr<Nyra> client = services->GetNyra();
  log.Clear();
  GameServices::Destroy();
  EXPECT_EQ(GameServices::Instance(), nullptr);
  EXPECT_EQ(ServiceLines(log),
            (std::vector<std::string>{"[GameServices] destroying instances", "[GameServices] instances destroyed"}));
  EXPECT_TRUE(crm.expired());
  EXPECT_TRUE(tracking.expired());
  EXPECT_TRUE(framework.expired());
  EXPECT_TRUE(client.expired());
}

TEST_F(GameServicesTest, TheReleaseOrderIsItsOwnAndEveryCreatorGivesNothingWhileItsServiceLives) {
  GameServices* services = GameServices::Create(kClientId);
  ASSERT_NE(services, nullptr);
  // While the services live, none of the creators makes a second instance.
  EXPECT_EQ(PlatformLayer::Create(), nullptr);
  EXPECT_EQ(Nyra::CreateInstance("other", {}), nullptr);
  EXPECT_EQ(vtotv3::TrackingManager::CreateSingleInstance({}), nullptr);
  EXPECT_EQ(PopUpsLib::Create(services->GetTrackingManager(), services->GetPlatform(), {}, services->GetNyra(), ""),
            nullptr);
  EXPECT_EQ(GameServices::CreateCrmManager(services->GetPopUpsControl(), {}), nullptr);
  EXPECT_EQ(OnlineFramework::Create("x", {}, {}, {}, {}), nullptr);
  EXPECT_EQ(OfflineStore::Create({}), nullptr);
  EXPECT_EQ(SaveGameManager::Create({}, {}), nullptr);
  EXPECT_EQ(SocialEventsManager::Create(), nullptr);

  // Each release, with whether the tracking facade and the framework were still alive then.
  std::vector<std::string> released;
  std::weak_ptr<vtotv3::TrackingManager> tracking = services->GetTrackingManager();
  std::weak_ptr<OnlineFramework> framework = services->GetOnlineFramework();
  GameServices::SetReleaseObserver([&](const std::string& name) {
    released.push_back(name + (tracking.expired() ? " -tracking" : " +tracking") +
                       (framework.expired() ? " -framework" : " +framework"));
  });
  GameServices::Destroy();
  GameServices::SetReleaseObserver(nullptr);
  EXPECT_EQ(released, (std::vector<std::string>{
                          "SocialEventsManager +tracking +framework",
                          "SaveGameManager +tracking +framework",
                          "OfflineStore +tracking +framework",
                          "CrmManager +tracking +framework",
                          "TrackingManager -tracking +framework",
                          "OnlineFramework -tracking -framework",
                          "PopUpsControl -tracking -framework",
                          "Nyra -tracking -framework",
                          "Platform -tracking -framework",
                      }));
  // Once released, each can be made again.
  Nyra::DispatchPendingCallbacks();
  EXPECT_NE(GameServices::CreateCrmManager({}, {}), nullptr);
  EXPECT_NE(vtotv3::TrackingManager::CreateSingleInstance({}), nullptr);
  EXPECT_NE(OnlineFramework::Create("x", {}, {}, {}, {}), nullptr);
  EXPECT_NE(SocialEventsManager::Create(), nullptr);
}

// The community events start with the services: the worker runs, finds no online host and so no
// store address (a store under the legacy name is not read either), tells no listener, and is
// joined before the online client goes.
TEST_F(GameServicesTest, TheSocialEventsWorkerRunsWithTheServicesAndIsJoinedBeforeTheOnlineClientGoes) {
  std::filesystem::create_directories(dir_.Path() / "documents");
  std::ofstream(dir_.Path() / "documents" / "EventsConfig", std::ios::binary) << std::string(64, 'x');
  testkit::LogCapture log;
  GameServices* services = GameServices::Create(kClientId);
  ASSERT_NE(services, nullptr);
  ASSERT_TRUE(services->GetSocialEventsManager()->IsInitialized());
  struct Heard final : SocialEventsListener {
    void OnEventsUpdated(const SocialEventList&) override { ++calls; }
    void OnEventsAdded(const SocialEventList&) override { ++calls; }
    void OnEventsRemoved(const SocialEventList&) override { ++calls; }
    std::atomic<int> calls{0};
  };
  const auto heard = std::make_shared<Heard>();
  services->GetSocialEventsManager()->Impl().AddListener(heard);
  EXPECT_TRUE(log.Contains("[Bramlib] SocialEventsManagerImpl.cpp"));
  EXPECT_TRUE(log.Contains("worker started"));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!log.Contains("no service address for the store") && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(log.Contains("no service address for the store"));
  EXPECT_TRUE(services->GetSocialEventsManager()->Impl().EventIds().empty());
  EXPECT_FALSE(log.Contains("worker joined"));

  std::vector<std::string> released;
  GameServices::SetReleaseObserver([&](const std::string& name) {
    released.push_back(name + (log.Contains("worker joined") ? " joined" : " running"));
  });
  GameServices::Destroy();
  GameServices::SetReleaseObserver(nullptr);
  ASSERT_GE(released.size(), 8u);
  EXPECT_EQ(released[0], "SocialEventsManager joined");
  EXPECT_EQ(released[7], "Nyra joined");
  EXPECT_EQ(log.Count("worker joined"), 1u);
  EXPECT_EQ(heard->calls.load(), 0);
}

TEST_F(GameServicesTest, TheGamesDeviceRecordCarriesTheDisplaysResolution) {
  kiv::System::SetSubsystem(0, std::make_unique<testkit::FakeDisplay>(1334, 750));
  GameServices* services = GameServices::Create(kClientId);
  ASSERT_NE(services, nullptr);
  ASSERT_TRUE(services->GetPlatform());
  EXPECT_EQ(services->GetPlatform()->deviceInfo->GetScreenResolution(), (ScreenResolution{1334, 750, 1}));
  const std::shared_ptr<Nyra> client = services->GetNyra();
  ASSERT_TRUE(client);
  EXPECT_EQ(client->GetDeviceInfo().screenSize, std::uint64_t{750} << 32 | 1334);
  GameServices::Destroy();
  kiv::System::SetSubsystem(0, nullptr);
}

// The platform layer's locator runs from the services' creation: with a fixed location it holds
// that location once the main thread has turned; without one it says once that none is known.
TEST_F(GameServicesTest, TheLocatorStartsWithThePlatformLayerAndAFixedLocationIsHeld) {
  auto noLocationLines = [](testkit::LogCapture& log) {
    int n = 0;
    for (const std::string& line : ServiceLines(log)) n += line.find("no location is known") != std::string::npos;
    return n;
  };
  {
    testkit::LogCapture log;
    GameServices* services = GameServices::Create(kClientId);
    ASSERT_NE(services, nullptr);
    PlatformGeoLocator& locator = *services->GetPlatform()->geoLocator;
    EXPECT_TRUE(locator.IsRunning());
    EXPECT_EQ(locator.GetState(), static_cast<std::int32_t>(GeoLocatorState::ServicesUnavailable));
    for (int i = 0; i < 5; ++i) kiv::MainThreadQueue::Instance().Drain();
    EXPECT_FALSE(locator.HasLocation());
    EXPECT_EQ(noLocationLines(log), 1);
    GameServices::Destroy();
  }
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  config.locationMode = "fixed";
  config.fixedLatitude = 52.52;
  config.fixedLongitude = 13.405;
  testkit::LogCapture log;
  GameServices* services = GameServices::Create(kClientId);
  ASSERT_NE(services, nullptr);
  PlatformGeoLocator& locator = *services->GetPlatform()->geoLocator;
  EXPECT_TRUE(locator.IsRunning());
  for (int i = 0; i < 5 && !locator.HasLocation(); ++i) kiv::MainThreadQueue::Instance().Drain();
  ASSERT_TRUE(locator.HasLocation());
  EXPECT_DOUBLE_EQ(locator.GetLocation().latitude, 52.52);
  EXPECT_DOUBLE_EQ(locator.GetLocation().longitude, 13.405);
  EXPECT_EQ(noLocationLines(log), 0);
}

}  // namespace
