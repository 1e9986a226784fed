// The game goes online on the demo data: the real Game's manager start-up, with the loopback back
// end as its data centre, runs the online start-up in its frames (the locator, one anonymous
// authorisation, the "NVS.JSON" texts), announces it once, and the standard profile is initialised,
// made public and published at once with the player's boosters, the language and the game code.
// Without a data-centre host the same start sends nothing and waits for its retry.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testkit/CloudStorageBackEnd.h"
#include "testkit/MessagingBackEnd.h"
#include "Boosters/BoosterMgr.h"
#include "Buddies/BuddyType.h"
#include "Characters/CharactersManager.h"
#include "Events/EventDispatcher.h"
#include "Game/Game.h"
#include "Game/GameIdentity.h"
#include "GameServices/GameServices.h"
#include "GameStates/PopUps/GS_PopUpRateGame.h"
#include "Inbox/InboxMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Online/TimerManager.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/VersionUpdateMgr.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileManager.h"
#include "Profile/GameStoreItems.h"
#include "Profile/StoreManager.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/storage/UserProfile.h"
#include "stream/StreamManager.h"
#include "testkit/LogCapture.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/SecretsCheck.h"
#include "testkit/TempDir.h"
#include "Online/SettingsStore.h"
#include "text/LocalizationManager.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;
using testkit::OnlineBackEnd;

constexpr const char* kNvsText = R"({"title": "Update", "body": "A new version is out"})";

// The start-up progress events (type 8), in order.
struct FlagListener : EventListener {
  bool HandleEvent(EventRecord& event) override {
    if (event.type == EventFlags::kEventType) seen.emplace_back(event.position, event.success);
    if (event.type == CrmConfigMgr::kConfigAppliedEvent) ++applied;
    return false;
  }
  std::vector<std::pair<std::int32_t, bool>> seen;
  int applied = 0;
};

constexpr const char* kConfigPath = "/configs/users/me";
constexpr const char* kPublishedConfig =
    R"({"expiry": "2030-01-01T00:00:00Z", "offline_store": {"prices": [{"item": "Booster_Magnet", "quantity": 1,
          "billing_methods": [{"name": "game", "type": "soft", "price": [{"price": 180, "currency": "soft"}]}]}]},
        "game": {"init": {"inventory": {"coins": 900}}, "timer_manager_sync_period": 60000, "rate_game_popup": 0}})";

// The client identifier as the locator's paths carry it (percent-encoded).
std::string EncodedClientId() {
  std::string encoded;
  for (char c : BuildClientId()) encoded += c == ':' ? std::string("%3A") : std::string(1, c);
  return encoded;
}

class DemoOnlineStart : public testkit::TempDirTest {
 protected:
  DemoOnlineStart() {
    saved_ = kiv::PlatformConfig::Instance();
    previous_ = fs::current_path();
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.applicationRoot = BREVANE_DEMO_DATA_DIR;
    for (auto [path, name] : {std::pair{&config.documents, "documents"}, std::pair{&config.caches, "caches"},
                              std::pair{&config.preferences, "preferences"}, std::pair{&config.keychain, "keychain"}}) {
      fs::create_directories(dir_.Path() / name);
      *path = (dir_.Path() / name).string();
    }
    config.networkInterface = "brv-none0";
    config.localeCountry = "";
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    kiv::StreamManager::Destroy();
    fs::current_path(BREVANE_DEMO_DATA_DIR);
  }
  ~DemoOnlineStart() override {
    UserProfile::Shutdown();
    Nyra::SetInitializedForTesting(false);
    kiv::StreamManager::Destroy();
    fs::current_path(previous_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
  }

  // The back end as the game's data centre: one data centre, every service at the back end, the
  // texts' asset and the cloud storage.
  void ServeOnline(OnlineBackEnd& backend) {
    const std::string self = "127.0.0.1:" + std::to_string(backend.server.Port());
    backend.SetDataCenters(
        "XX",
        R"([{"name": "eu", "status": "up", "preferred": true, "country_code": "US", "_datacenter_id": "id-eu"}])");
    backend.SetConfig("/config/" + EncodedClientId() + "/datacenters/eu/urls",
                      R"({"dressin": ")" + backend.server.BaseUrl() + "\"}");
    for (const char* service : {"auth", "asset", "storage", "config", "message"}) backend.SetAddress(service, self);
    backend.SetDate("Thu, 01 Jan 2026 00:00:00 GMT");
    backend.OnServiceUnder(kConfigPath, "config", [](const testkit::HttpRecord&, const OnlineBackEnd::Grant&) {
      testkit::HttpReply reply = testkit::HttpReply::Text(200, kPublishedConfig, "application/json");
      reply.headers.push_back({"ETag", "\"v1\""});
      return reply;
    });
    backend.OnOpenUnder("/assets/", [](const testkit::HttpRecord& record) {
      if (record.path.size() > 9 && record.path.substr(record.path.size() - 9) == "/NVS.JSON")
        return testkit::HttpReply::Text(200, kNvsText, "application/json");
      return testkit::HttpReply::Text(404, "no such asset");
    });
  }

  // Frames of the game, 16 ms each on its clock (or the given step), until the condition holds;
  // false after 20 s. The frames run far faster than real time, so a wait for the back end that
  // must not let the game's own periods run out holds the clock still (step 0).
  template <typename Condition>
  bool Frames(Game& game, Condition done, std::int64_t stepUs = 16'000) {
    // A guard against a hang, not a speed goal: long enough for a loaded machine.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      now_ += stepUs;
      game.Update();
      std::this_thread::yield();
    }
    return true;
  }

  std::int64_t now_ = 50'000'000;
  kiv::PlatformConfig saved_;
  fs::path previous_;
};

TEST_F(DemoOnlineStart, TheGameGoesOnlineAndPublishesTheStandardProfile) {
  testkit::LogCapture log;
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  online_test::CloudStorageBackEnd storage(backend);
  // The server stops before the storage routes go.
  struct StopServer {
    OnlineBackEnd& backend;
    ~StopServer() { backend.server.Stop(); }
  } stopServer{backend};
  testkit::SecretsCheck secrets;
  secrets.Watch(backend);
  {
    Game game([this] { return now_; });
    game.Start();
    game.InitManagers();
    ASSERT_TRUE(game.managersReady);
    auto flags = std::make_shared<FlagListener>();
    ASSERT_NE(EventDispatcher::Main(), nullptr);
    EventDispatcher::Main()->AddListener(flags.get(), flags, 0);
    // Counts the catalogue refreshes that reach the store's listeners.
    struct Refreshes : StoreListener {
      void OnCatalogRefreshed() override { ++count; }
      int count = 0;
    } refreshes;
    ASSERT_NE(StoreManager::Instance(), nullptr);
    StoreManager::Instance()->Listeners().Add(&refreshes);
    // The player holds three magnets and a time freeze; the game speaks Portuguese.
    InventoryMgr::Instance()->AddItem(ItemBooster(0, 3));
    InventoryMgr::Instance()->AddItem(ItemBooster(3, 1));
    kiv::LocalizationManager::Instance()->SetLocale(kiv::Locale::Parse("PT"), false, false);
    // Chosen earlier: the start-up's language selection keeps it.
    game.Settings()->Settings().Set(kiv::String("Localization"), RecordDB::Record::String("pt"));

    OnlineManager* online = OnlineManager::Instance();
    ASSERT_NE(online, nullptr);
    ASSERT_TRUE(Frames(game, [&] { return online->onlineReady && online->standardProfile.IsInitialized(); }))
        << online->onlineInitializer.lastResult;
    std::string credential;
    ASSERT_EQ(GameServices::Instance()->GetNyra()->GetCredentialInfo(20, 2, credential), 0);
    ASSERT_TRUE(Frames(game, [&] { return storage.Profile(credential).isMember("inventory"); }));

    EXPECT_EQ(backend.Hits("/config/" + EncodedClientId() + "/datacenters/eu/urls"), 1u);
    // One anonymous authorisation carries the start-up's scopes; under load the CRM start's
    // device-info update may authorise the accounts scope alone first, for the same account, and
    // the tracking library may already have asked for its own token ("tracking_bi").
    const auto grants = backend.RequestsTo("/authorize");
    EXPECT_LE(grants.size(), 3u);
    EXPECT_EQ(std::count_if(grants.begin(), grants.end(),
                            [](const auto& grant) {
                              return OnlineBackEnd::FormValue(grant.body, "scope").find("storage") != std::string::npos;
                            }),
              1);
    for (const auto& grant : grants)
      EXPECT_EQ(OnlineBackEnd::FormValue(grant.body, "username").rfind("anonymous:", 0), 0u);
    EXPECT_EQ(backend.Hits("/assets/" + EncodedClientId() + "/NVS.JSON"), 1u);
    EXPECT_EQ(std::string(VersionUpdateMgr::Instance()->nvsTexts.CStr()), kNvsText);
    EXPECT_EQ(std::count(flags->seen.begin(), flags->seen.end(), std::make_pair(0, true)), 1);
    EXPECT_EQ(std::count_if(flags->seen.begin(), flags->seen.end(), [](const auto& f) { return f.first == 0; }), 1);
    EXPECT_EQ(log.Count("[Game] Game::OnInitializeNyraSuccess"), 1u);

    // Until the server's clock is known the default configuration is applied (event 15); the
    // frame asks the server's time again after the design data's 300 000 ms, and the refreshed
    // configuration comes through the config store and is applied. The clock stands still while
    // the back end answers: at this frame rate a moving clock would reach the next server-time
    // check (which drops the synchronisation until the server answers again) long before that.
    ASSERT_TRUE(Frames(game, [&] { return flags->applied > 0; }));
    EXPECT_EQ(backend.Hits(kConfigPath), 0u);
    CrmConfigMgr* config = CrmConfigMgr::Instance();
    EXPECT_EQ(config->syncPeriodMs, 300'000);  // the design data's
    now_ += 300'001'000;
    TimerManager* timer = TimerManager::Instance();
    ASSERT_NE(timer, nullptr);
    // The refresh and the server-time check fall due in the same frame. When the refreshed
    // configuration's dispatch ends before the server's time is back, its reset counts as due and
    // the default configuration stands until the next refresh; a resume asks for that refresh at
    // once.
    ASSERT_TRUE(Frames(
        game,
        [&] {
          return config->currentConfigUsed || (timer->IsSynchronised() && timer->state != TimerManager::kRunning &&
                                               config->state == CrmConfigMgr::kIdle);
        },
        0));
    if (!config->currentConfigUsed) config->OnResume();
    ASSERT_TRUE(Frames(
        game, [&] { return config->currentConfigUsed; }, 0));
    EXPECT_GE(backend.Hits(kConfigPath), 1u);
    EXPECT_LE(backend.Hits(kConfigPath), 2u);
    EXPECT_GT(flags->applied, 1);
    EXPECT_EQ(config->initialCoins, 900);
    // The Game's own wiring of the configuration: "rate_game_popup" forbids the rate-the-game
    // invitation, and the application refreshed the catalogue, which its dispatch has just loaded
    // (an earlier application may have come while the catalogue was still being loaded).
    EXPECT_FALSE(GS_PopUpRateGame::RateGameAllowedOnline());
    ASSERT_NE(StoreManager::Instance(), nullptr);
    EXPECT_GE(refreshes.count, 1);
    StoreManager::Instance()->Listeners().Remove(&refreshes);
    // The refreshed catalogue's price reached the shop's magnet.
    const StoreProductEntry* magnet = GameStoreItems::Instance()->FindProduct(BoosterProductSpecificator(0));
    ASSERT_NE(magnet, nullptr);
    EXPECT_EQ(magnet->GetPrice(StoreProductEntry::kSoft).price, 180);
    // The refreshed sync period becomes the time step's: the check after the pending one comes
    // 60 000 ms later.
    EXPECT_EQ(config->syncPeriodMs, 60'000);
    now_ = timer->nextCheckMs * 1000;
    game.Update();
    EXPECT_EQ(timer->nextCheckMs, game.NowMs() + 60'000);

    const Json::Value published = storage.Profile(credential);
    EXPECT_EQ(published["inventory"]["Booster_Magnet"].asInt(), 3);
    EXPECT_EQ(published["inventory"]["Booster_TimeFreeze"].asInt(), 1);
    EXPECT_EQ(published["inventory"]["Booster_Spring"].asInt(), 0);
    EXPECT_EQ(published["language"].asString(), "br");
    EXPECT_EQ(published["_xpl_code"].asString(), "ZRQN");
    EXPECT_EQ(published["_version"].asString(), GetGameVersion());
    game.Shutdown();
  }
  // The shutdown released the services; the client goes on the game thread once its last job
  // thread has let it go.
  EXPECT_EQ(GameServices::Instance(), nullptr);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Nyra::GetInstance().expired() && std::chrono::steady_clock::now() < limit) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_TRUE(Nyra::GetInstance().expired());
  EXPECT_EQ(secrets.Leaks(), std::vector<std::string>());
}

TEST_F(DemoOnlineStart, AGiftTheSystemSenderPostedIsPendingOnceTheStandardProfileIsPublished) {
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  online_test::CloudStorageBackEnd storage(backend);
  online_test::MessagingBackEnd messaging(backend);
  struct StopServer {
    OnlineBackEnd& backend;
    ~StopServer() { backend.server.Stop(); }
  } stopServer{backend};
  kiv::PlatformConfig::Instance().onlineTrustedMessageSenders = {online_test::MessagingBackEnd::kSystemSender};
  {
    Game game([this] { return now_; });
    // Into the demo level rather than the menu, whose level select would apply the gift.
    game.parameters[kiv::String("level")] = kiv::String("demo.bmirel");
    game.Start();
    game.InitManagers();
    ASSERT_TRUE(game.managersReady);
    ProfileManager::Instance()->GetProfile()->SetTutorialChapterCompleted(kiv::String("SaveTeamProfileBuddyUse"), true);
    OnlineManager* online = OnlineManager::Instance();
    ASSERT_NE(online, nullptr);
    // The player's credential exists once the client is online; the inbox fetches only after the
    // standard profile's first publication, which needs frames of its own.
    ASSERT_TRUE(Frames(game, [&] { return online->onlineReady; })) << online->onlineInitializer.lastResult;
    std::string credential;
    ASSERT_EQ(GameServices::Instance()->GetNyra()->GetCredentialInfo(20, 2, credential), 0);
    Json::Value gift(Json::objectValue);
    gift["type"] = "gift";
    gift["gift_type"] = "customer_care";
    gift["body"] = R"({"gifts":[{"name":"soft","value":"50"}]})";
    gift["created"] = "Thu, 01 Jan 2026 00:00:00 GMT";
    messaging.PostAsSystem("secured", credential, gift, "care-gift");

    LocalSettings* settings = ProfileManager::Instance()->GetLocalSettings();
    ASSERT_NE(settings, nullptr);
    // A request that failed on a busy machine is tried again after a wait on the game's clock, so
    // the clock runs 100 ms a frame: the profile's publication and the inbox's first fetch come
    // long before the inbox's fetch period (10 minutes) could run out.
    ASSERT_TRUE(Frames(
        game, [&] { return storage.Profile(credential).isMember("inventory"); }, 100'000));
    ASSERT_TRUE(Frames(
        game, [&] { return settings->PendingGiftCount() > 0; }, 100'000))
        << "the inbox never fetched";
    ASSERT_NE(InboxMgr::Instance(), nullptr);
    EXPECT_TRUE(InboxMgr::Instance()->initialised);
    EXPECT_TRUE(messaging.Box("secured", credential).empty());
    // More frames change nothing: the gift is pending once, and the next fetch waits its period.
    // One fetch, or more when a failed request was tried again: either way the gift is pending once.
    const std::size_t retrievals = backend.Hits("/messages/secured/me");
    EXPECT_GE(retrievals, 1u);
    for (int i = 0; i < 30; ++i) {
      now_ += 16'000;
      game.Update();
    }
    EXPECT_EQ(settings->PendingGiftCount(), 1u);
    EXPECT_EQ(backend.Hits("/messages/secured/me"), retrievals);
    game.Shutdown();
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Nyra::GetInstance().expired() && std::chrono::steady_clock::now() < limit) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
}

// The demo configuration's store catalogue loads at start and prices the shop's products once the
// CRM start-up finds it ready, with or without a server.
TEST_F(DemoOnlineStart, TheDemoCatalogueReachesTheShopAtStart) {
  testkit::LogCapture log;
  kiv::PlatformConfig::Instance().onlineDatacenterHost.clear();
  Game game([this] { return now_; });
  game.Start();
  game.InitManagers();
  ASSERT_NE(GameStoreItems::Instance(), nullptr);
  const StoreProductEntry* magnet = GameStoreItems::Instance()->FindProduct(BoosterProductSpecificator(0));
  ASSERT_NE(magnet, nullptr);
  EXPECT_EQ(magnet->GetPrice(StoreProductEntry::kSoft).price, 300);  // the shop document's
  ASSERT_TRUE(Frames(game, [&] { return magnet->GetPrice(StoreProductEntry::kSoft).price == 250; }));
  EXPECT_EQ(log.Count("[StoreManager] catalogue of 2 items: Booster_Magnet, Character_Brusk"), 1u);
  EXPECT_EQ(log.Count("OfflineItems failed to initialize"), 0u);
  EXPECT_TRUE(magnet->enabled);
  EXPECT_TRUE(magnet->IsPricePromoted(StoreProductEntry::kSoft));
  EXPECT_TRUE(StoreManager::Instance()->softCurrencyPromotion);
  EXPECT_EQ(StoreManager::Instance()->promotionDescription, kiv::String("Magnet week"));
  const StoreProductEntry* brusk = GameStoreItems::Instance()->FindProduct(CharacterProductSpecificator(1));
  ASSERT_NE(brusk, nullptr);
  EXPECT_EQ(brusk->GetPrice(StoreProductEntry::kHard).price, 25);
  // Named by the shop document only: not offered by the catalogue.
  EXPECT_FALSE(GameStoreItems::Instance()->FindProduct(BuddyProductSpecificator(3))->enabled);
  game.Shutdown();
}

TEST_F(DemoOnlineStart, WithoutAHostTheGameSendsNothingAndRetriesTheStartUp) {
  OnlineBackEnd backend;
  ASSERT_TRUE(backend.Ok());
  ServeOnline(backend);
  kiv::PlatformConfig::Instance().onlineDatacenterHost.clear();
  Game game([this] { return now_; });
  game.Start();
  game.InitManagers();
  OnlineManager* online = OnlineManager::Instance();
  ASSERT_NE(online, nullptr);
  const OnlineInitializer& start = online->onlineInitializer;
  ASSERT_TRUE(Frames(game, [&] { return start.finished; }));
  EXPECT_FALSE(start.initialised);
  EXPECT_TRUE(start.retryAllowed);
  // 30 s of frames later the start-up runs again, and again sends nothing.
  const std::int64_t firstFailure = start.failedAt.start;
  ASSERT_TRUE(Frames(game, [&] { return start.failedAt.start != firstFailure; }));
  EXPECT_EQ(start.attempts, 2);
  EXPECT_TRUE(backend.server.Requests().empty());
  EXPECT_FALSE(online->onlineReady);
  game.Shutdown();
}

}  // namespace
}  // namespace demodata_test
