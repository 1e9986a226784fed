// The online game configuration: the design data's initial values, the stored configuration's keys,
// the refresh timer and its retry delays, the initial wait, the profile synchroniser's credential
// and the listeners. The road through the config store and the back end is in
// CrmConfigBackEndTest.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Events/EventDispatcher.h"
#include "Online/CrmConfigMgr.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/TimerManager.h"
#include "testkit/OnlineTestClock.h"
#include "crm/CrmManager.h"
#include "testkit/LogCapture.h"

namespace {

using online_game_test::TestClock;

// Records every notification, in order.
class RecordingListener : public CrmConfigListener {
 public:
  void OnCredentialChecked(bool same) override { events.push_back(same ? "credential same" : "credential other"); }
  void OnRefreshed(bool ok) override { events.push_back(ok ? "refreshed" : "refresh failed"); }
  void OnApplied(bool ok) override { events.push_back(ok ? "applied" : "applied (failed dispatch)"); }
  void OnInitialWaitOver() override { events.push_back("wait over"); }
  // Every outcome has its own text, so comparing the whole vector checks the order, the number and
  // the result of the calls at once.
  std::vector<std::string> events;
};

// What the manager did to the game around it.
struct GameSide {
  bool internet = true;
  bool firstStart = true;
  int catalogueRefreshes = 0;
  std::vector<std::string> packs;
  std::vector<std::string> pools;
  std::vector<bool> rateGame;

  CrmConfigMgr::Environment Environment() {
    CrmConfigMgr::Environment environment;
    // The hooks hold a pointer to this object, so it must outlive the manager and stay where it
    // is. In return, a test can change internet or firstStart later and the next call sees the new
    // value.
    environment.internet = [this] { return internet; };
    environment.firstStart = [this] { return firstStart; };
    environment.refreshCatalog = [this] { ++catalogueRefreshes; };
    // Kept as text, so the section need not live beyond the call; a null section is recorded as
    // "null" with a line break.
    environment.mergeRewardPacks = [this](const Json::Value& section) { packs.push_back(section.toStyledString()); };
    environment.mergeRewardPools = [this](const Json::Value& section) { pools.push_back(section.toStyledString()); };
    environment.setRateGameAllowed = [this](bool allowed) { rateGame.push_back(allowed); };
    return environment;
  }
};

// Counts the engine events of one type.
class EventCounter : public EventListener {
 public:
  explicit EventCounter(std::int32_t type) : type_(type) {}
  bool HandleEvent(EventRecord& event) override {
    if (event.type == type_) ++count;
    return false;
  }
  int count = 0;

 private:
  std::int32_t type_;
};

TEST(CrmConfigMgr, TheInitialValuesAreReadByIdWithoutRegardToCase) {
  pugi::xml_document document;
  // A price id matches by the marker text anywhere in it: the one with the "x_" prefix and no
  // number still adds 300. The value 99999999999 is above 2147483647, so that limit is stored in
  // its place.
  document.load_string(
      "<db><GameInitialValues>"
      "<InitialValueItem id=\"COINS\" value=\"750\"/>"
      "<InitialValueItem id=\"revive_prices_in_rings_element_7\" value=\"100\"/>"
      "<InitialValueItem id=\"x_revive_prices_in_rings_element_\" value=\"300\"/>"
      "<InitialValueItem id=\"Seconds_Time_Reseted\" value=\"12\"/>"
      "<InitialValueItem id=\"timer_manager_sync_period\"/>"
      "</GameInitialValues><GameAdditionalValues>"
      "<AdditionalValues id=\"timer_manager_sync_period\" value=\"60000\"/>"
      "<AdditionalValues id=\"coins\" value=\"5\"/>"
      "<AdditionalValues id=\"revive_prices_in_rings_element_0\" value=\"99999999999\"/>"
      "</GameAdditionalValues></db>");
  testkit::LogCapture log;
  CrmConfigMgr config;
  config.ReadInitialValues(document);
  EXPECT_EQ(config.initialCoins, 750);
  // In document order, whatever number follows the marker; a value beyond 32 bits is held.
  EXPECT_EQ(config.revivePrices, (std::vector<std::int32_t>{100, 300, INT32_MAX}));
  EXPECT_EQ(config.secondsTimeReseted, 12);
  // A missing value reads as 0, and the additional values come after the initial ones.
  EXPECT_EQ(config.syncPeriodMs, 60000);
  // "coins" is an initial value only.
  EXPECT_EQ(log.Count("Unhandled initial value"), 1u);
}

TEST(CrmConfigMgr, ADocumentWithoutInitialValuesChangesNothing) {
  pugi::xml_document document;
  // The id is one the manager knows, but it stands in an Item outside both value blocks, so it is
  // neither read nor logged as unhandled.
  document.load_string("<GameStoreItems><Item id=\"timer_manager_sync_period\" value=\"5\"/></GameStoreItems>");
  testkit::LogCapture log;
  CrmConfigMgr config;
  config.ReadInitialValues(document);
  EXPECT_EQ(config.syncPeriodMs, 0);
  EXPECT_TRUE(config.revivePrices.empty());
  EXPECT_EQ(config.initialCoins, 0);
  EXPECT_TRUE(log.Lines().empty());
}

// The values every case starts from (as the design data would give them).
void Seed(CrmConfigMgr& config) {
  // No seed is 0, so a key that was read as 0, such as the text "fast" for the synchronisation
  // period, can be told from a key that was left alone.
  config.initialCoins = 500;
  config.revivePrices = {100, 200};
  config.secondsTimeReseted = 10;
  config.syncPeriodMs = 300000;
}

TEST(CrmConfigMgr, TheStoredConfigurationsKeysAreReadLenientlyInOrder) {
  struct Case {
    const char* name;
    const char* text;
    // The expected return value. It is false when the text is not JSON or the root is an array; a
    // null root or a game that is a number counts as readable and merely changes nothing.
    bool readable;
    std::int32_t coins;
    std::vector<std::int32_t> prices;
    std::int32_t seconds;
    std::int32_t sync;
  };
  // Two cases traced: "lenient integers" first sets the seconds to 1 from true in the inventory,
  // then to 4 from 4.5 in the game block, so 4 remains. The game list 7, 8.9, true, "x" becomes 7,
  // 8, 1, 0.
  const std::vector<Case> cases = {
      {"absent keys leave every value", R"({"game": {}})", true, 500, {100, 200}, 10, 300000},
      {"no game member", R"({"init": {"inventory": {"coins": 1}}})", true, 500, {100, 200}, 10, 300000},
      {"a null root", "null", true, 500, {100, 200}, 10, 300000},
      {"not JSON", R"({"game": )", false, 500, {100, 200}, 10, 300000},
      {"an array root", R"([{"game": {"seconds_time_reseted": 1}}])", false, 500, {100, 200}, 10, 300000},
      {"the inventory block, comments allowed",
       R"({"game": {"init": {"inventory": {/* the starting balance */ "coins": 900, "seconds_time_reseted": 7,
           "timer_manager_sync_period": 60000}}}})",
       true,
       900,
       {100, 200},
       7,
       60000},
      // The element-0 price is appended, the sequence not cleared first.
      {"the element-0 price appends",
       R"({"game": {"init": {"inventory": {"revive_prices_in_rings_element_0": 50}}}})",
       true,
       500,
       {100, 200, 50},
       10,
       300000},
      // The inventory's list is used only while there are no prices.
      {"the inventory list with prices there",
       R"({"game": {"init": {"inventory": {"revive_prices_in_rings": [1, 2]}}}})",
       true,
       500,
       {100, 200},
       10,
       300000},
      {"the game list replaces",
       R"({"game": {"revive_prices_in_rings": [7, 8.9, true, "x"]}})",
       true,
       500,
       {7, 8, 1, 0},
       10,
       300000},
      {"an empty game list changes nothing",
       R"({"game": {"revive_prices_in_rings": []}})",
       true,
       500,
       {100, 200},
       10,
       300000},
      // Reals truncate toward zero, booleans are 0 or 1, other types 0; the game block comes last.
      {"lenient integers",
       R"({"game": {"init": {"inventory": {"coins": -3.9, "seconds_time_reseted": true}},
           "timer_manager_sync_period": "fast", "seconds_time_reseted": 4.5}})",
       true,
       -3,
       {100, 200},
       4,
       0},
      {"a huge integer is held",
       R"({"game": {"init": {"inventory": {"coins": 1e30}}}})",
       true,
       INT32_MAX,
       {100, 200},
       10,
       300000},
      // The init block is read only when game, init and inventory are objects.
      {"an inventory that is no object",
       R"({"game": {"init": {"inventory": [1]}, "seconds_time_reseted": 3}})",
       true,
       500,
       {100, 200},
       3,
       300000},
      {"a game that is no object", R"({"game": 5})", true, 500, {100, 200}, 10, 300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for every case, since prices are appended and would otherwise pile up from one
    // case to the next.
    CrmConfigMgr config;
    Seed(config);
    testkit::LogCapture log;
    EXPECT_EQ(config.ReadConfiguration(c.text), c.readable);
    EXPECT_EQ(config.initialCoins, c.coins);
    EXPECT_EQ(config.revivePrices, c.prices);
    EXPECT_EQ(config.secondsTimeReseted, c.seconds);
    EXPECT_EQ(config.syncPeriodMs, c.sync);
    // An unreadable text leaves one line in the log; a readable one leaves none, even when it
    // holds no usable key.
    EXPECT_EQ(log.Count("[CrmConfigMgr] the stored configuration"), c.readable ? 0u : 1u);
  }
}

TEST(CrmConfigMgr, TheInventoryListFillsEmptyPricesAndTheElementPriceGrowsOnEachApplication) {
  CrmConfigMgr config;
  const std::string text =
      R"({"game": {"init": {"inventory": {"revive_prices_in_rings_element_0": 5, "revive_prices_in_rings": [1, 2]}}}})";
  ASSERT_TRUE(config.ReadConfiguration(text));
  // The element comes first, so the list finds prices there and is not used.
  EXPECT_EQ(config.revivePrices, (std::vector<std::int32_t>{5}));
  // Reading the same text twice is not the same as reading it once: nothing clears the prices in
  // between, so every further application adds another 5.
  ASSERT_TRUE(config.ReadConfiguration(text));
  EXPECT_EQ(config.revivePrices, (std::vector<std::int32_t>{5, 5}));

  // Without the element key the prices are still empty when the list is reached, so here the list
  // is taken.
  CrmConfigMgr empty;
  ASSERT_TRUE(empty.ReadConfiguration(R"({"game": {"init": {"inventory": {"revive_prices_in_rings": [1, 2]}}}})"));
  EXPECT_EQ(empty.revivePrices, (std::vector<std::int32_t>{1, 2}));
}

TEST(CrmConfigMgr, TheRateGamePopUpIsAllowedOnlyByOne) {
  struct Case {
    const char* value;
    bool allowed;
  };
  // The value is turned into an integer and compared with 1: true gives 1 and 1.7 is cut to 1,
  // while 2 differs and the text "1" counts as 0 like other non-numbers.
  for (const Case& c : {Case{"1", true}, Case{"true", true}, Case{"1.7", true}, Case{"2", false}, Case{"0", false},
                        Case{"false", false}, Case{"\"1\"", false}, Case{"null", false}}) {
    SCOPED_TRACE(c.value);
    GameSide game;
    CrmConfigMgr config(game.Environment());
    ASSERT_TRUE(config.ReadConfiguration(std::string(R"({"game": {"rate_game_popup": )") + c.value + "}}"));
    // The hook is called once even for null, which is a key that is present and reads as false. An
    // absent key makes no call at all, as the end of this test shows.
    EXPECT_EQ(game.rateGame, std::vector<bool>{c.allowed});
  }
  GameSide game;
  CrmConfigMgr config(game.Environment());
  ASSERT_TRUE(config.ReadConfiguration(R"({"game": {}})"));
  EXPECT_TRUE(game.rateGame.empty()) << "an absent key leaves the switch alone";
}

TEST(CrmConfigMgr, RewardPacksAndPoolsOfBothBlocksAreHandedOnWhenArraysOrNull) {
  GameSide game;
  CrmConfigMgr config(game.Environment());
  // The inventory gives an array of packs and null pools, both handed on. The game block gives an
  // object for the packs, which is dropped, and an array of pools. That makes one call for packs
  // and two for pools, the inventory's first.
  ASSERT_TRUE(config.ReadConfiguration(R"({"game": {
      "init": {"inventory": {"reward_packs": [{"name": "a"}], "reward_pools": null}},
      "reward_packs": {"name": "not a list"}, "reward_pools": [{"name": "b"}]}})"));
  ASSERT_EQ(game.packs.size(), 1u);
  EXPECT_NE(game.packs[0].find("\"a\""), std::string::npos);
  ASSERT_EQ(game.pools.size(), 2u);
  EXPECT_EQ(game.pools[0], "null\n");
  EXPECT_NE(game.pools[1].find("\"b\""), std::string::npos);
}

// A manager whose online conditions the test sets: the job manager, the server clock and the
// standard profile, on a clock the test moves.
class CrmConfigUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventDispatcher::SetMain(&events_);
    events_.AddListener(&applied_, guard_, 0);
    CrmConfigMgr::ResetInitialWaitSum();
  }
  // The dispatcher is a member of the fixture, so the main pointer is cleared before the object
  // behind it is destroyed.
  void TearDown() override { EventDispatcher::SetMain(nullptr); }
  void Synchronise() { timer_.clockReference = 1; }
  // Tests that expect a refresh set this as well as the synchronised clock. The default
  // configuration is dispatched even with neither, as the last test shows.
  void ProfileReady() { online_.standardProfile.backoff.succeeded = true; }
  // Runs the job manager until no queue is left.
  void Drain() {
    // The bound of 20 updates keeps a queue that never ends from hanging the test. The test clock
    // stands still meanwhile, so timers started in here run from the present moment.
    for (int i = 0; i < 20 && jobs_.QueueCount() > 0; ++i) jobs_.Update(16);
  }

  // Declared first, so the clock is in place before the job manager and the timer manager are
  // built and is destroyed after them.
  TestClock clock_;
  GameSide game_;
  OnlineJobMgr jobs_;
  EventFlags flags_;
  TimerManager timer_;
  OnlineManager online_;
  EventDispatcher events_;
  EventCounter applied_{CrmConfigMgr::kConfigAppliedEvent};
  std::shared_ptr<int> guard_ = std::make_shared<int>(0);
};

TEST_F(CrmConfigUpdateTest, NothingHappensBeforeTheCrmIsReady) {
  CrmConfigMgr config(game_.Environment());
  Synchronise();
  ProfileReady();
  // The clock and the profile are ready, so the missing Start is what holds this update back.
  config.Update();
  EXPECT_EQ(jobs_.QueueCount(), 0u);
  config.Start();
  EXPECT_EQ(config.state, CrmConfigMgr::kIdle);
  // Start only moves the manager to idle. It is the next update that finds a refresh due and
  // queues it.
  config.Update();
  EXPECT_EQ(config.state, CrmConfigMgr::kRefreshing);
  EXPECT_TRUE(config.refreshStarted);
  EXPECT_TRUE(flags_.IsArmed(3));
  EXPECT_EQ(jobs_.QueueCount(), 1u);
  // A second start leaves a started manager alone.
  config.Start();
  EXPECT_EQ(config.state, CrmConfigMgr::kRefreshing);
}

TEST_F(CrmConfigUpdateTest, WithoutASynchronisedClockTheDefaultConfigurationIsDispatched) {
  testkit::LogCapture log;
  CrmConfigMgr config(game_.Environment());
  ProfileReady();
  RecordingListener listener;
  config.Add(&listener);
  config.Start();
  // With no server time there is nothing to hold against the reset time, so the reset counts as
  // due.
  EXPECT_TRUE(config.IsResetDue());
  config.Update();
  EXPECT_EQ(config.state, CrmConfigMgr::kDispatching);
  EXPECT_FALSE(config.refreshStarted);
  Drain();
  // No online client here: the dispatch answers 811, which the dispatch task takes as done.
  EXPECT_EQ(log.Count("CrmConfigMgr::OnDefaultConfigDispatched - response : 811 "), 1u);
  EXPECT_EQ(log.Count("OnCurrentConfigDispatched"), 0u);
  EXPECT_EQ(config.state, CrmConfigMgr::kIdle);
  // This is set for the default configuration too; currentConfigUsed below stays false until the
  // current one has been dispatched without an error.
  EXPECT_TRUE(config.appliedOnce);
  EXPECT_FALSE(config.currentConfigUsed);
  EXPECT_EQ(applied_.count, 1);
  EXPECT_EQ(game_.catalogueRefreshes, 1);
  // The dispatch task is done whatever the code, so its queue reports success.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"applied"}));
  // The next dispatch waits for the 300 000 ms the application set.
  clock_.Advance(299999);
  // Draining the queue did not move the clock, so the timer started at this same moment and is now
  // 1 ms short.
  config.Update();
  EXPECT_EQ(jobs_.QueueCount(), 0u);
  clock_.Advance(1);
  config.Update();
  EXPECT_EQ(jobs_.QueueCount(), 1u);
}

TEST_F(CrmConfigUpdateTest, FailedRefreshesRetryAfterTheDelaysOfTheTable) {
  CrmConfigMgr config(game_.Environment());
  RecordingListener listener;
  config.Add(&listener);
  Synchronise();
  ProfileReady();
  config.Start();
  const std::vector<std::uint32_t> delays = {20000, 45000, 90000, 180000, 300000, 300000};
  for (std::size_t i = 0; i < delays.size(); ++i) {
    SCOPED_TRACE(i);
    config.Update();
    ASSERT_EQ(config.state, CrmConfigMgr::kRefreshing);
    // The refresh queue fails (as its completion would after a failed download).
    config.refreshOutcome.failed = true;
    // The job manager is never updated in this test, so the queued refresh cannot end by itself.
    // The test marks its outcome as failed and calls the completion by hand.
    config.OnConfigUpdated(false, 500);
    EXPECT_EQ(config.refreshTimer.duration, delays[i]);
    EXPECT_EQ(config.state, CrmConfigMgr::kIdle) << "a failed refresh goes back to idle";
    ASSERT_TRUE(config.lastRefreshResult);
    EXPECT_FALSE(*config.lastRefreshResult);
    // Not due one millisecond early, due at the delay.
    clock_.Advance(delays[i] - 1);
    config.Update();
    EXPECT_EQ(config.state, CrmConfigMgr::kIdle);
    clock_.Advance(1);
  }
  EXPECT_EQ(listener.events, std::vector<std::string>(6, "refresh failed"));
  // The index climbs from 0 to 4, the last entry of the table, and stays there, which is why the
  // fifth and sixth delays are both 300 000 ms.
  EXPECT_EQ(config.retryIndex, 4);
}

TEST_F(CrmConfigUpdateTest, InternetComingBackAfterAFailureAndAResetBecomingDueRefreshAtOnce) {
  CrmConfigMgr config(game_.Environment());
  Synchronise();
  ProfileReady();
  config.Start();
  config.Update();
  config.refreshOutcome.failed = true;
  config.OnConfigUpdated(false, -100104);
  game_.internet = false;
  // An update has to see the loss first: it clears internetSeen, and the change back on the next
  // update makes the refresh due. The clock has not moved, so the 20 000 ms delay is cut short.
  config.Update();
  EXPECT_FALSE(config.internetSeen);
  game_.internet = true;
  config.Update();
  EXPECT_EQ(config.state, CrmConfigMgr::kRefreshing) << "internet came back after a failed refresh";

  // The clock losing its synchronisation makes the reset due: the timer runs out at once and, with
  // no refresh possible, the default configuration goes out.
  config.state = CrmConfigMgr::kIdle;
  // A freshly started timer has not run out, so the dispatch below can come only from the reset
  // becoming due.
  config.refreshTimer.Start(false);
  timer_.clockReference = 0;
  config.Update();
  EXPECT_TRUE(config.resetDue);
  EXPECT_EQ(config.state, CrmConfigMgr::kDispatching);
}

TEST_F(CrmConfigUpdateTest, ACurrentDispatchThatFailedFallsBackToTheDefault) {
  testkit::LogCapture log;
  CrmConfigMgr config(game_.Environment());
  Synchronise();
  config.Start();
  config.state = CrmConfigMgr::kDispatching;
  config.dispatchedConfig.refreshError = true;
  // Armed by hand, since no refresh ran here, to show that a failed dispatch clears the flag as
  // well.
  flags_.Arm(3);
  // The first argument is true although the dispatch failed, because the queue reports success
  // whatever the code. The failure is carried by refreshError and the code.
  config.OnCurrentConfigDispatched(true, -12);
  EXPECT_FALSE(config.currentConfigUsed);
  EXPECT_FALSE(flags_.IsArmed(3)) << "the progress position is announced";
  EXPECT_EQ(jobs_.QueueCount(), 1u);
  Drain();
  EXPECT_EQ(log.Count("CrmConfigMgr::OnDefaultConfigDispatched - response : 811 "), 1u);
  EXPECT_EQ(config.state, CrmConfigMgr::kIdle);

  // A good dispatch is used.
  config.dispatchedConfig.refreshError = false;
  config.OnCurrentConfigDispatched(true, 0);
  EXPECT_TRUE(config.currentConfigUsed);
  // One application came from the default fallback and one from the good dispatch. The failed
  // dispatch itself applied nothing.
  EXPECT_EQ(applied_.count, 2);
}

TEST_F(CrmConfigUpdateTest, TheInitialWaitEndsAfterFifteenSecondsOrEarlier) {
  struct Case {
    const char* name;
    bool firstStart;
    bool internet;
    bool skip;
    bool refreshFailed;
    bool used;
    // With 1000 ms frames the sum is 15 000 after fifteen frames, which still waits; the sixteenth
    // brings 16 000 and ends the wait. The other cases end in their first frame.
    int framesUntilOver;  // frames of 1000 ms
  };
  for (const Case& c : {Case{"no internet", true, false, false, false, false, 1},
                        Case{"not the first start", false, true, false, false, false, 1},
                        Case{"a restore skips it", true, true, true, false, false, 1},
                        Case{"nothing comes", true, true, false, false, false, 16},
                        Case{"a failed refresh", true, true, false, true, false, 1},
                        Case{"the current configuration used", true, true, false, false, true, 1}}) {
    SCOPED_TRACE(c.name);
    // Managers share the sum, so frames from earlier cases would otherwise shorten the sixteen
    // expected for "nothing comes".
    CrmConfigMgr::ResetInitialWaitSum();
    game_.firstStart = c.firstStart;
    game_.internet = c.internet;
    CrmConfigMgr config(game_.Environment());
    RecordingListener listener;
    config.Add(&listener);
    config.skipStoredConfig = c.skip;
    // Left null, the result means that no refresh has ended yet, and the wait goes on; false means
    // that one has failed, which ends it.
    if (c.refreshFailed) config.lastRefreshResult = std::make_shared<bool>(false);
    config.currentConfigUsed = c.used;
    int frames = 0;
    while (!config.initialWaitOver && frames < 100) {
      config.WaitForInitialConfig(1000);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilOver);
    config.WaitForInitialConfig(1000);
    EXPECT_EQ(listener.events, std::vector<std::string>{"wait over"}) << "told once";
  }
}

TEST_F(CrmConfigUpdateTest, ASuccessfulRefreshDoesNotEndTheWaitButItsUseDoes) {
  CrmConfigMgr config(game_.Environment());
  config.lastRefreshResult = std::make_shared<bool>(true);
  config.WaitForInitialConfig(14000);
  config.WaitForInitialConfig(1000);
  EXPECT_FALSE(config.initialWaitOver) << "15 000 ms exactly still waits";
  config.currentConfigUsed = true;
  // A frame of 0 ms adds nothing to the sum, so it is the use of the configuration that ends the
  // wait here and not the time limit.
  config.WaitForInitialConfig(0);
  EXPECT_TRUE(config.initialWaitOver);
}

TEST_F(CrmConfigUpdateTest, TheProfileSynchronisersCredentialIsChecked) {
  CrmConfigMgr config(game_.Environment());
  RecordingListener listener;
  config.Add(&listener);
  Json::Value same(Json::objectValue);
  // The credential compared with is empty in this test, so an empty text counts as the same one,
  // and so does a missing member further down.
  same["credential"] = "";
  Json::Value other(Json::objectValue);
  other["credential"] = "anonymous:x";
  config.refreshTimer.Start(false);
  config.OnProfileSynced(true, other);
  EXPECT_FALSE(config.refreshTimer.IsExpired());
  // A failed synchronisation confirms nothing: the credential would match, yet listeners are told
  // "other" and the timer keeps running.
  config.OnProfileSynced(false, same);
  EXPECT_FALSE(config.refreshTimer.IsExpired());
  config.OnProfileSynced(true, Json::Value());  // no member: the empty text
  EXPECT_TRUE(config.refreshTimer.IsExpired()) << "a confirmed credential makes the refresh due";
  EXPECT_EQ(listener.events, (std::vector<std::string>{"credential other", "credential other", "credential same"}));
  // The standard profile reaches it as one of its listeners.
  online_.standardProfile.Add(&config);
  online_.standardProfile.NotifyProfileSynced(true, other);
  EXPECT_EQ(listener.events.back(), "credential other");
  // Removed while the manager still lives, because the profile belongs to the fixture and outlives
  // this local object.
  online_.standardProfile.Remove(&config);
}

TEST_F(CrmConfigUpdateTest, AListenerMayLeaveWhileBeingTold) {
  CrmConfigMgr config(game_.Environment());
  class Leaving : public CrmConfigListener {
   public:
    explicit Leaving(CrmConfigMgr& config) : config_(config) {}
    void OnApplied(bool) override {
      ++calls;
      // The listener takes itself off in the middle of a round, so the list changes while the
      // manager is still going through it.
      config_.Remove(this);
    }
    int calls = 0;

   private:
    CrmConfigMgr& config_;
  } leaving(config);
  RecordingListener after;
  // The leaving listener is added first on purpose: if its removal shifted the list under the
  // round, the one behind it would be skipped.
  config.Add(&leaving);
  config.Add(&after);
  config.Apply(true);
  config.Apply(true);
  EXPECT_EQ(leaving.calls, 1);
  EXPECT_EQ(after.events, (std::vector<std::string>{"applied", "applied"}));
  EXPECT_EQ(config.Size(), 1u);
}

TEST_F(CrmConfigUpdateTest, AStartedManagerResetsTheCrmWhenItEnds) {
  const std::shared_ptr<CrmManager> crm = CrmManager::CreateInstance();
  ASSERT_TRUE(crm);
  // The CRM is initialised by hand, so that there is a state for the ending managers to reset or
  // leave alone.
  ASSERT_EQ(crm->Initialize(Json::Value(Json::objectValue), false), 0);
  { CrmConfigMgr idle; }
  EXPECT_TRUE(CrmManager::IsInitialized()) << "a manager never started leaves the CRM";
  {
    CrmConfigMgr started;
    // Start is enough to make the manager responsible for the reset; no update has run and nothing
    // was dispatched.
    started.Start();
  }
  EXPECT_FALSE(CrmManager::IsInitialized());
  EXPECT_EQ(CrmConfigMgr::Instance(), nullptr);
}

TEST_F(CrmConfigUpdateTest, ACompletionAfterTheManagerEndedReachesNobody) {
  auto config = std::make_unique<CrmConfigMgr>(game_.Environment());
  config->Start();
  config->Update();  // the default dispatch (no synchronised clock)
  ASSERT_EQ(jobs_.QueueCount(), 1u);
  // The queue is still waiting in the job manager when the manager goes, so its completion comes
  // during Drain with no manager alive. It must notice this and not touch the destroyed object.
  config.reset();
  Drain();
  EXPECT_EQ(applied_.count, 0);
}

}  // namespace
