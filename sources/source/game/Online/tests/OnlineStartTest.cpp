// The online start-up against the loopback back end: the coordinator brings the client online
// (locator, anonymous authorisation, "NVS.JSON"), announces it once, fills the player's online
// record, initialises the standard profile, makes it public and publishes the player's summary at
// once; the faults of the start-up (server errors, a refusal, a missing host, a stalled answer, the
// texts' download) and their retries on the online clock; the CRM start-up's retry.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "OnlineStartFixture.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "testkit/LogCapture.h"
#include "vtwebtools/Result.h"

namespace online_game_test {
namespace {

using testkit::OnlineBackEnd;

TEST_F(OnlineStartTest, TheStartUpGoesOnlineAndPublishesTheStandardProfileAtOnce) {
  testkit::LogCapture log;
  PlayerProfile& profile = *profiles_.GetProfile();
  profile.nickName = "Anna Maria Lopez";
  profile.onlinePlayerData.text = "Anna";
  profile.onlinePlayerData.firstFlag = false;  // the display name is shortened
  profile.completedAchievements = 4;
  profile.totalPlayTime = 1200;
  InventoryMgr inventory;
  inventory.AddItem(ItemBooster(0, 2));
  inventory.AddItem(ItemBooster(0, 1));
  inventory.AddItem(ItemBooster(3, 1));
  inventory.AddItem(ItemBooster(6, 5));  // not one of the four published kinds
  MissionManager missions;
  pugi::xml_document levelData;
  levelData.load_string(
      "<LevelData><StoryMode><Level index='0' location='mvl' type='Tutorial'/>"
      "<Level index='1' location='mvl' type='Finite'/></StoryMode></LevelData>");
  missions.LoadLevelData(levelData);
  missions.SetMissionStars(0, 0b111);
  missions.SetMissionStars(1, 0b011);
  StandardProfile::Progress progress;
  progress.version = "1.0.10";
  progress.ownedCharacters = [] { return std::vector<std::pair<std::int32_t, std::uint32_t>>{{0, 3}, {7, 1}}; };
  progress.ownedBuddies = [] { return std::vector<std::int32_t>{10}; };
  StandardProfile::SetProgress(progress);

  // The tracking hub hears the start-up attempt, then the profile's initialisation (the connect
  // tracker above the online side turns the pair into one event).
  std::vector<std::string> heard;
  kiv::ScopedConnectionList hub;
  hub += tracking_.Hub().sigOnlineInitialized.Connect([&](std::int32_t, std::int32_t) { heard.push_back("init"); });
  hub += tracking_.Hub().sigOnlineConnectDone.Connect([&](bool, std::int32_t) { heard.push_back("done"); });
  OnlineManager& online = MakeCoordinator();
  ASSERT_NE(online.playerRecord, nullptr);
  online.Start();
  ASSERT_TRUE(Frames([&] { return online.onlineReady && !configListener_.heard.empty(); }))
      << online.onlineInitializer.lastResult;
  StandardProfile::SetProgress({});

  // One start-up: the locator, one anonymous grant, the texts' asset.
  EXPECT_EQ(backend_.Hits("/config/game/datacenters/eu/urls"), 1u);
  ASSERT_EQ(backend_.Hits("/authorize"), 1u);
  EXPECT_EQ(OnlineBackEnd::FormValue(backend_.RequestsTo("/authorize")[0].body, "username"), Me());
  EXPECT_EQ(backend_.Hits("/assets/game/NVS.JSON"), 1u);
  EXPECT_TRUE(online.onlineInitializer.initialised);
  EXPECT_TRUE(online.onlineInitializer.finished);
  EXPECT_EQ(online.onlineInitializer.attempts, 1);
  EXPECT_EQ(onlineReadyHooks_, 1);
  EXPECT_EQ(log.Count("[OnlineInitializer] OnInitialize success"), 1u);
  EXPECT_EQ(std::string(versions_.nvsTexts.CStr()), kNvsText);
  EXPECT_EQ(log.Count("[OnlineInitializer] m_nvsTexts"), 1u);
  // Position 0 of the start-up flags is posted once, with success.
  EXPECT_EQ(FlagPosts(0), 1u);
  EXPECT_NE(std::find(flags_->seen.begin(), flags_->seen.end(), std::make_pair(0, true)), flags_->seen.end());

  // The player's online record: the shortened display name, the nick name, the profile's values.
  const OnlinePlayerData& record = *online.playerRecord;
  EXPECT_STREQ(record.displayName.CStr(), "Anna M.");
  EXPECT_STREQ(record.nickName.CStr(), "Anna");
  EXPECT_EQ(record.achievementCount, 4);
  EXPECT_EQ(record.playTime, 1200u);
  EXPECT_GT(record.updateTime, 0);

  // The standard profile: initialised, public, and published at once (no 300 000 ms wait).
  EXPECT_TRUE(online.standardProfile.IsInitialized());
  const Json::Value published = storage_.Profile(Me());
  ASSERT_TRUE(published.isObject()) << published.toStyledString();
  EXPECT_EQ(published["_version"].asString(), "1.0.10");
  EXPECT_EQ(published["_xpl_code"].asString(), "ZRQN");
  EXPECT_EQ(published["country"].asString(), "n/a");
  EXPECT_EQ(published["_completedAchievements"].asInt(), 4);
  EXPECT_EQ(published["total_playtime"].asUInt(), 1200u);
  const Json::Value& stock = published["inventory"];
  EXPECT_EQ(stock["Booster_Magnet"].asInt(), 3);
  EXPECT_EQ(stock["Booster_TimeFreeze"].asInt(), 1);
  EXPECT_EQ(stock["Booster_Spring"].asInt(), 0);
  EXPECT_EQ(stock["Booster_Invincible"].asInt(), 0);
  EXPECT_EQ(stock["Character_Vexil"].asUInt(), 3u);
  EXPECT_EQ(stock["Character_Cressa"].asUInt(), 1u);
  EXPECT_EQ(stock["Buddy_Kib_pim"].asInt(), 1);
  EXPECT_EQ(stock["stars"].asUInt(), 5u);
  // The listeners heard of the publication, with the merged profile.
  ASSERT_EQ(configListener_.heard.size(), 1u);
  EXPECT_TRUE(configListener_.heard[0].first);
  EXPECT_EQ(configListener_.heard[0].second["inventory"]["Booster_Magnet"].asInt(), 3);
  EXPECT_TRUE(online.standardProfile.Contains(&configListener_));
  // One start-up attempt, then one profile initialisation.
  EXPECT_EQ(heard, (std::vector<std::string>{"init", "done"}));

  // The next publication waits 300 000 ms from the end of the last one, or a request.
  const std::size_t merges = configListener_.heard.size();
  clock_.Advance(299000);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(configListener_.heard.size(), merges);
  online.standardProfile.RequestPublish();
  ASSERT_TRUE(Frames([&] { return configListener_.heard.size() == merges + 1; }));
  clock_.Advance(300001);
  ASSERT_TRUE(Frames([&] { return configListener_.heard.size() == merges + 2; }));
}

TEST_F(OnlineStartTest, APublicationInFlightIsNotDoubledAndAFailedOneStillTellsTheListeners) {
  OnlineManager& online = MakeCoordinator();
  online.Start();
  ASSERT_TRUE(Frames([&] { return configListener_.heard.size() == 1; }));
  // The next merge is held: a request meanwhile starts no second one.
  backend_.FailUnder("/profiles", OnlineBackEnd::Fault::Hold().Times(1));
  online.standardProfile.RequestPublish();
  Frames([&] { return backend_.Hits("/profiles/me/myprofile") > 0 && online.standardProfile.publishTimer.stopped; });
  const std::size_t sent = backend_.RequestsTo("/profiles/me/myprofile").size();
  online.standardProfile.RequestPublish();
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(backend_.RequestsTo("/profiles/me/myprofile").size(), sent);
  backend_.ReleaseHeld();
  // The held one ends, then the request made meanwhile is published.
  ASSERT_TRUE(Frames([&] { return configListener_.heard.size() == 3; }));
  EXPECT_TRUE(configListener_.heard[1].first);
  EXPECT_TRUE(configListener_.heard[2].first);

  // A refused merge still reaches the listeners, with false; the profile stays initialised.
  backend_.FailUnder("/profiles", OnlineBackEnd::Fault(403));
  online.standardProfile.RequestPublish();
  ASSERT_TRUE(Frames([&] { return configListener_.heard.size() == 4; }, 1000));
  EXPECT_FALSE(configListener_.heard[3].first);
  EXPECT_TRUE(online.standardProfile.IsInitialized());
  EXPECT_FALSE(online.standardProfile.publishTimer.stopped);
}

TEST_F(OnlineStartTest, AServerErrorIsRetriedOnlyAfterMoreThan30000MsAndOnlyWithInternet) {
  backend_.FailUnder("/config/", OnlineBackEnd::Fault(500));
  OnlineManager& online = MakeCoordinator();
  online.Start();
  OnlineInitializer& start = online.onlineInitializer;
  ASSERT_TRUE(Frames([&] { return start.finished; }, 1000));
  EXPECT_FALSE(start.initialised);
  EXPECT_EQ(start.lastResult, 500);
  EXPECT_TRUE(start.retryAllowed);
  EXPECT_EQ(start.attempts, 1);
  EXPECT_FALSE(online.onlineReady);
  EXPECT_EQ(FlagPosts(0), 1u);
  EXPECT_NE(std::find(flags_->seen.begin(), flags_->seen.end(), std::make_pair(0, false)), flags_->seen.end());

  ClockAt(start.failedAt, 30000);
  Frame();
  EXPECT_EQ(start.attempts, 1) << "30 000 ms is not more than 30 000 ms";
  ClockAt(start.failedAt, 30001);
  internet_ = false;
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(start.attempts, 1) << "no retry without internet";
  internet_ = true;
  backend_.ClearFault("/config/");
  Frame();
  EXPECT_EQ(start.attempts, 2);
  ASSERT_TRUE(Frames([&] { return online.onlineReady; }, 100));
  EXPECT_EQ(FlagPosts(0), 2u);  // one announcement per attempt
  EXPECT_EQ(onlineReadyHooks_, 1);
}

TEST_F(OnlineStartTest, ARefusalBeforeTheClientIsInitialisedDemandsAnUpdateAndIsNeverRetried) {
  testkit::LogCapture log;
  backend_.FailUnder("/config/game/datacenters/eu/urls", OnlineBackEnd::Fault(403));
  OnlineManager& online = MakeCoordinator();
  online.Start();
  OnlineInitializer& start = online.onlineInitializer;
  ASSERT_TRUE(Frames([&] { return start.finished; }, 1000));
  EXPECT_EQ(start.lastResult, 403);
  EXPECT_FALSE(start.retryAllowed);
  EXPECT_TRUE(versions_.forcedUpgrade);
  EXPECT_EQ(versions_.forcedText, start.initializeResult);
  for (const char* line :
       {"[OnlineInitializer] OnInitialize failure", "[OnlineInitializer] OnInitialize error = nyra::REQUEST_FORBIDDEN",
        "[OnlineInitializer] OnInitialize nyra not initialized",
        "[OnlineInitializer] VersionUpdateMgr::SetUpgradeVersion true"})
    EXPECT_EQ(log.Count(line), 1u) << line;
  // Never again, however long the game runs online.
  backend_.ClearFault("/config/game/datacenters/eu/urls");
  for (int i = 0; i < 10; ++i) {
    clock_.Advance(60000);
    Frame();
  }
  EXPECT_EQ(start.attempts, 1);
  EXPECT_EQ(backend_.Hits("/config/game/datacenters/eu/urls"), 1u);
}

TEST_F(OnlineStartTest, ARefusalWhoseBodyCannotBeReadStillDemandsTheUpdate) {
  // A body nested far deeper than any reader goes: it names no status, and it ends nothing.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  backend_.server.On("/config/game/datacenters/eu/urls", testkit::HttpReply::Text(403, deep, "application/json"));
  OnlineManager& online = MakeCoordinator();
  online.Start();
  OnlineInitializer& start = online.onlineInitializer;
  ASSERT_TRUE(Frames([&] { return start.finished; }, 1000));
  EXPECT_EQ(start.lastResult, 403);
  ASSERT_TRUE(versions_.forcedUpgrade);
  EXPECT_EQ(versions_.forcedText, deep);
  // With a connection the check reads the refusal's body for its status.
  VersionUpdateMgr::Environment environment;
  environment.connectionAvailable = [] { return true; };
  VersionUpdateMgr connected(environment);
  connected.forcedUpgrade = true;
  connected.forcedText = versions_.forcedText;
  EXPECT_TRUE(connected.CheckForNewVersion());
  EXPECT_TRUE(connected.required);
  EXPECT_FALSE(connected.wifiRequired);
  EXPECT_FALSE(connected.loadedFromLocal);
}

TEST_F(OnlineStartTest, TheUpdateTextsChangeOnlyWithADownloadThatSucceeded) {
  struct Case {
    const char* what;
    int status;  // 0: the asset is served
    bool changed;
  };
  const Case cases[] = {{"a missing asset", 404, false}, {"a server error", 500, false}, {"the asset", 0, true}};
  for (const Case& c : cases) {
    testkit::LogCapture log;
    versions_.nvsTexts = "earlier texts";
    if (c.status != 0) backend_.FailUnder("/assets/", OnlineBackEnd::Fault(c.status));
    OnlineManager& online = MakeCoordinator();
    online.Start();
    // The asset is optional: the start-up succeeds either way.
    ASSERT_TRUE(Frames([&] { return online.onlineInitializer.finished; }, 1000)) << c.what;
    EXPECT_TRUE(online.onlineInitializer.initialised) << c.what;
    EXPECT_EQ(std::string(versions_.nvsTexts.CStr()), c.changed ? kNvsText : "earlier texts") << c.what;
    EXPECT_EQ(log.Count("m_nvsTexts"), c.changed ? 1u : 0u) << c.what;
    backend_.ClearFault("/assets/");
    online_.reset();
  }
}

TEST_F(OnlineStartTest, WithoutAHostNothingIsSentAndTheStartUpIsRetried) {
  kiv::PlatformConfig::Instance().onlineDatacenterHost.clear();
  OnlineManager& online = MakeCoordinator();
  online.Start();
  OnlineInitializer& start = online.onlineInitializer;
  ASSERT_TRUE(Frames([&] { return start.finished; }));
  EXPECT_EQ(start.lastResult, vtwebtools::kErrorHostNotResolved);
  EXPECT_TRUE(start.retryAllowed);
  for (const char* path : {"/config/game", "/config/game/datacenters", "/config/game/datacenters/eu/urls", "/authorize",
                           "/assets/game/NVS.JSON"})
    EXPECT_EQ(backend_.Hits(path), 0u) << path;
  const std::int64_t firstFailure = start.failedAt.start;
  ClockAt(start.failedAt, 30001);
  Frame();
  EXPECT_EQ(start.attempts, 2);
  ASSERT_TRUE(Frames([&] { return start.failedAt.start != firstFailure; }));
  EXPECT_EQ(start.lastResult, vtwebtools::kErrorHostNotResolved);
  EXPECT_EQ(backend_.Hits("/config/game/datacenters"), 0u);
}

TEST_F(OnlineStartTest, AStalledLocatorGivesTheHttpLayersStallCodeAndARetry) {
  backend_.FailUnder("/config/", OnlineBackEnd::Fault::Hold());
  OnlineManager& online = MakeCoordinator();
  online.Start();
  OnlineInitializer& start = online.onlineInitializer;
  ASSERT_TRUE(Frames([&] { return backend_.Hits("/config/game/datacenters") > 0; }));
  // No byte comes for longer than the HTTP layer's stall limit.
  ASSERT_TRUE(Frames(
      [&] {
        hand_.Advance(700000);
        return start.finished;
      },
      1000));
  // The HTTP layer ends a transfer that stalled past its limit as aborted.
  EXPECT_EQ(start.lastResult, vtwebtools::kErrorAborted);
  EXPECT_TRUE(start.retryAllowed);
  backend_.ClearFault("/config/");
  backend_.ReleaseHeld();
  ClockAt(start.failedAt, 30001);
  ASSERT_TRUE(Frames([&] { return online.onlineReady; }, 100));
  EXPECT_EQ(start.attempts, 2);
}

TEST_F(OnlineStartTest, ACrmStartUpBeforeTheStoreCatalogueIsReadyStartsAgainLater) {
  storeReady_ = false;
  OnlineManager& online = MakeCoordinator();
  online.Start();
  CrmInitializer& crm = online.crmInitializer;
  ASSERT_TRUE(Frames([&] { return crm.retryAllowed; }, 100));
  EXPECT_FALSE(crm.initialised);
  EXPECT_EQ(crmReadyHooks_, 0);
  EXPECT_EQ(FlagPosts(1), 1u);
  storeReady_ = true;
  ClockAt(crm.failedAt, 30000);
  Frame();
  EXPECT_EQ(crm.attempts, 1);
  ClockAt(crm.failedAt, 30001);
  ASSERT_TRUE(Frames([&] { return crm.initialised; }));
  EXPECT_EQ(crm.attempts, 2);
  EXPECT_EQ(crmReadyHooks_, 1);
}

TEST(OnlineManagerNames, ShortenedDisplayNames) {
  struct Case {
    const char* name;
    bool shorten;
    const char* display;
  };
  const Case cases[] = {
      {"Anna Maria Lopez", true, "Anna M."},
      {"Anna Maria Lopez", false, "Anna Maria Lopez"},
      {"Anna  Maria", true, "Anna M."},
      {" Anna", true, ""},
      {"", true, ""},
      {"Anna", true, "Anna"},
      // A single word with blanks after it: the word alone, never a zero byte in its place.
      {"Anna ", true, "Anna"},
      {"Anna   ", true, "Anna"},
      {"Łucja Ćwik", true, "Łucja Ć."},
      {"Zoë Ærin", true, "Zoë Æ."},
      // Not UTF-8: unchanged.
      {"Ann\xff Maria", true, "Ann\xff Maria"},
  };
  for (const Case& c : cases) {
    const kiv::String display = OnlineManager::ShortenDisplayName(kiv::String(c.name), c.shorten);
    EXPECT_EQ(std::string(display.View()), c.display) << c.name;
    EXPECT_EQ(std::string(display.View()).find('\0'), std::string::npos) << c.name;
  }
}

TEST(StandardProfileLanguage, TheLanguageMember) {
  const std::pair<const char*, const char*> cases[] = {{"pt", "br"}, {"PT", "br"}, {"la", "le"}, {"La", "le"},
                                                       {"fr", "fr"}, {"en", "en"}, {"", ""}};
  for (const auto& [code, member] : cases) EXPECT_EQ(StandardProfile::LanguageCode(code), member) << code;
}

}  // namespace
}  // namespace online_game_test
