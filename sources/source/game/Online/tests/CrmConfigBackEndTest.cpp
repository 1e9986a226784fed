// The online game configuration against the loopback back end through the online client's config
// store: the refresh downloads the configuration, the store dispatches it to the catalogue and the
// CRM manager, and the manager reads its keys; failed refreshes retry after the table's delays.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Events/EventDispatcher.h"
#include "Online/CrmConfigMgr.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/TimerManager.h"
#include "testkit/OnlineClientFixture.h"
#include "crm/CrmManager.h"
#include "online-client/storage/ConfigStore.h"
#include "testkit/LogCapture.h"

namespace {

using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

// The handler, the injected fault and the hit counts all use this path, so a count takes in good
// and failed requests alike.
constexpr const char* kConfigPath = "/configs/users/me";

// The design data's values, as the demo's shop database gives them.
constexpr const char* kInitialValues =
    "<GameStoreItems><GameInitialValues>"
    "<InitialValueItem id=\"coins\" value=\"500\"/>"
    "<InitialValueItem id=\"revive_prices_in_rings_element_0\" value=\"100\"/>"
    "<InitialValueItem id=\"revive_prices_in_rings_element_1\" value=\"200\"/>"
    "<InitialValueItem id=\"revive_prices_in_rings_element_2\" value=\"300\"/>"
    "<InitialValueItem id=\"seconds_time_reseted\" value=\"10\"/>"
    "<InitialValueItem id=\"timer_manager_sync_period\" value=\"300000\"/>"
    "</GameInitialValues></GameStoreItems>";

class Recorder : public CrmConfigListener {
 public:
  void OnRefreshed(bool ok) override { events.push_back(ok ? "refreshed" : "refresh failed"); }
  void OnApplied(bool ok) override { events.push_back(ok ? "applied" : "applied (failed)"); }
  // The match is on the whole text, so counting "applied" leaves out "applied (failed)".
  std::size_t CountOf(const std::string& event) const {
    std::size_t n = 0;
    for (const std::string& e : events) n += e == event ? 1 : 0;
    return n;
  }
  std::vector<std::string> events;
};

class EventCounter : public EventListener {
 public:
  bool HandleEvent(EventRecord& event) override {
    // The dispatcher may carry other events too; counting this type alone lets a test wait on the
    // number and know that a configuration has been applied.
    if (event.type == CrmConfigMgr::kConfigAppliedEvent) ++applied;
    return false;
  }
  int applied = 0;
};

class CrmConfigBackEndTest : public online_game_test::OnlineClientTest {
 protected:
  void SetUp() override {
    // The config store keeps its files in the documents folder.
    savedDocuments_ = kiv::PlatformConfig::Instance().documents;
    // Set before the base SetUp, so that whatever it opens under the documents folder lands in the
    // temporary directory. TearDown puts the saved path back.
    kiv::PlatformConfig::Instance().documents = (documents_.Path()).string();
    OnlineClientTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function. Without this check the steps
    // below would go on with a client that was not set up.
    if (HasFatalFailure()) return;
    backend_.SetAddress("config", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    backend_.OnServiceUnder(kConfigPath, "config", [this](const HttpRecord&, const OnlineBackEnd::Grant&) {
      // Publish replaces the body and the ETag under this same lock, so a reply cannot pair a new
      // body with an old tag.
      std::lock_guard<std::mutex> lock(mutex_);
      HttpReply reply = HttpReply::Text(200, published_, "application/json");
      reply.headers.push_back({"ETag", etag_});
      return reply;
    });
    crm_ = CrmManager::CreateInstance();
    ASSERT_TRUE(crm_);
    store_ = nyra_->GetServices().Get<ConfigStore>();
    ASSERT_TRUE(store_);
    // The store catalogue takes every section it is given.
    store_->SetIapCallback([this](const std::string& section) {
      std::lock_guard<std::mutex> lock(mutex_);
      catalogue_.push_back(section);
      return 0;
    });
    EventDispatcher::SetMain(&events_);
    events_.AddListener(&counter_, guard_, 0);
    // The sum belongs to the class, not to one manager, so time waited in an earlier test would
    // otherwise count in this one.
    CrmConfigMgr::ResetInitialWaitSum();

    CrmConfigMgr::Environment environment;
    // Internet reads as up throughout, so the refresh times measured here depend on the timer and
    // not on a connection coming back.
    environment.internet = [] { return true; };
    environment.setRateGameAllowed = [this](bool allowed) { rateGame_.push_back(allowed); };
    config_ = std::make_unique<CrmConfigMgr>(environment);
    pugi::xml_document shop;
    ASSERT_TRUE(shop.load_string(kInitialValues));
    // Read before Start, because the downloaded keys are laid over these values: coins 500 becomes
    // 900 in the first test, while a price is added behind 100, 200 and 300.
    config_->ReadInitialValues(shop);
    config_->Add(&recorder_);
    // The player is set up online and the server clock is synchronised.
    online_.standardProfile.backoff.succeeded = true;
    timer_.clockReference = 1;
  }
  void TearDown() override {
    // The check covers a SetUp that stopped at a failed assertion before the manager was made.
    if (config_) config_->Remove(&recorder_);
    // The manager goes while the dispatcher, the CRM and the client are still there: a started
    // manager resets the CRM when it ends.
    config_.reset();
    EventDispatcher::SetMain(nullptr);
    crm_.reset();
    OnlineClientTest::TearDown();
    kiv::PlatformConfig::Instance().documents = savedDocuments_;
  }
  void Publish(const std::string& body, const std::string& etag) {
    std::lock_guard<std::mutex> lock(mutex_);
    published_ = body;
    etag_ = etag;
  }
  // Frames in the Game's order (the configuration, the jobs, the client's deliveries), the online
  // clock moving stepMs each, until the condition holds; false after ten seconds of real time.
  template <typename Condition>
  bool Frames(Condition done, std::int64_t stepMs = 16) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      // The limit is in real time because the back end answers in real time, however far the
      // online clock leaps. Without it, a condition that never holds would hang the test.
      if (std::chrono::steady_clock::now() > limit) return false;
      config_->Update();
      // The job manager gets 16 ms whatever stepMs is; the larger step moves the online clock
      // alone.
      jobs_.Update(16);
      Nyra::DispatchPendingCallbacks();
      clock_.Advance(stepMs);
      std::this_thread::yield();
    }
    return true;
  }

  testkit::TempDir documents_;
  std::string savedDocuments_;
  std::mutex mutex_;
  std::string published_;
  std::string etag_;
  std::vector<std::string> catalogue_;
  std::shared_ptr<CrmManager> crm_;
  ConfigStore* store_ = nullptr;
  EventDispatcher events_;
  EventCounter counter_;
  std::shared_ptr<int> guard_ = std::make_shared<int>(0);
  EventFlags flags_;
  TimerManager timer_;
  OnlineManager online_;
  std::vector<bool> rateGame_;
  Recorder recorder_;
  // Declared last, so it is destroyed before the recorder, the flags, the timer and the online
  // manager even if TearDown did not release it.
  std::unique_ptr<CrmConfigMgr> config_;
};

TEST_F(CrmConfigBackEndTest, TheRefreshedConfigurationIsDispatchedAndApplied) {
  EXPECT_EQ(config_->initialCoins, 500);
  EXPECT_EQ(config_->revivePrices, (std::vector<std::int32_t>{100, 200, 300}));
  EXPECT_EQ(config_->syncPeriodMs, 300000);
  // The parts go to different readers: offline_store reaches the catalogue callback, the game
  // block the configuration manager. Coins sit in the inventory block, the synchronisation period
  // directly under game.
  Publish(R"({"expiry": "2030-01-01T00:00:00Z", "offline_store": {"items": ["gem"]},
      "game": {"init": {"inventory": {"coins": 900, "revive_prices_in_rings_element_0": 400}},
               "timer_manager_sync_period": 60000, "rate_game_popup": 1}})",
          "\"v1\"");
  config_->Start();
  ASSERT_TRUE(Frames([&] { return counter_.applied == 1; }));
  EXPECT_EQ(backend_.Hits(kConfigPath), 1u);
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"refreshed", "applied"}));
  EXPECT_EQ(config_->state, CrmConfigMgr::kIdle);
  EXPECT_TRUE(config_->currentConfigUsed);
  EXPECT_TRUE(config_->appliedOnce);
  EXPECT_FALSE(config_->resetDue);
  // The stored configuration's expiry: 2030-01-01 00:00:00.
  EXPECT_EQ(config_->resetTime, 1893456000);
  EXPECT_EQ(config_->initialCoins, 900);
  EXPECT_EQ(config_->revivePrices, (std::vector<std::int32_t>{100, 200, 300, 400}));
  EXPECT_EQ(config_->syncPeriodMs, 60000);
  EXPECT_EQ(rateGame_, std::vector<bool>{true});
  // Flag 3 is armed when a refresh begins and cleared once the current configuration has been
  // dispatched.
  EXPECT_FALSE(flags_.IsArmed(3)) << "the progress position is announced";
  EXPECT_TRUE(CrmManager::IsInitialized()) << "the store handed the configuration to the CRM";
  {
    // The lock ends with this block. Frames below can run the catalogue callback, which takes the
    // same mutex and would block for good if the test still held it.
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_FALSE(catalogue_.empty());
    EXPECT_NE(catalogue_.back().find("gem"), std::string::npos);
  }

  // 300 000 ms later the next refresh finds the configuration unchanged (304) and applies it
  // again: the element-0 price is appended once more.
  const std::int64_t applied = clock_.Now();
  ASSERT_TRUE(Frames([&] { return config_->state == CrmConfigMgr::kRefreshing; }, 1000));
  EXPECT_GE(clock_.Now() - applied, 300000);
  // Frames moves the clock after Update, so the frame that starts the refresh adds its own 1000 ms
  // before the state is checked: a refresh started at 300 000 is seen at 301 000.
  EXPECT_LE(clock_.Now() - applied, 301000);
  ASSERT_TRUE(Frames([&] { return counter_.applied == 2; }));
  EXPECT_EQ(backend_.Hits(kConfigPath), 2u);
  EXPECT_EQ(config_->revivePrices, (std::vector<std::int32_t>{100, 200, 300, 400, 400}));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"refreshed", "applied", "refreshed", "applied"}));
}

TEST_F(CrmConfigBackEndTest, FailedRefreshesRetryAfterTheDelaysOfTheTable) {
  backend_.FailUnder(kConfigPath, 500);
  testkit::LogCapture log;
  config_->Start();
  // The sixth value repeats the fifth: once the last delay is reached, further failures stay on
  // it.
  const std::vector<std::int64_t> delays = {20000, 45000, 90000, 180000, 300000, 300000};
  for (std::size_t i = 0; i < delays.size(); ++i) {
    SCOPED_TRACE(i);
    // A refresh tries four times before its queue fails.
    ASSERT_TRUE(Frames([&] { return recorder_.CountOf("refresh failed") == i + 1; }, 1000));
    EXPECT_EQ(config_->refreshTimer.duration, static_cast<std::uint32_t>(delays[i]));
    EXPECT_EQ(config_->state, CrmConfigMgr::kIdle);
    const std::size_t hits = backend_.Hits(kConfigPath);
    EXPECT_EQ(hits, 4 * (i + 1));
    const std::int64_t failed = clock_.Now();
    ASSERT_TRUE(Frames([&] { return config_->state == CrmConfigMgr::kRefreshing; }, 1000));
    EXPECT_GE(clock_.Now() - failed, delays[i]) << "no refresh before the delay";
    EXPECT_LE(clock_.Now() - failed, delays[i] + 1000) << "the refresh follows the delay";
    // The refreshing state comes before the request does. Waiting for a new hit makes sure that
    // the next refresh has reached the server before the round ends.
    ASSERT_TRUE(Frames([&] { return backend_.Hits(kConfigPath) > hits; }));
  }
  // The line is logged when a refresh has failed as a whole, not for each try: six lines stand
  // against at least 25 hits, as a seventh refresh has already begun.
  EXPECT_EQ(log.Count("CrmConfigMgr::OnConfigUpdated - response : 500 "), delays.size());
  EXPECT_EQ(recorder_.CountOf("applied"), 0u);
  EXPECT_EQ(counter_.applied, 0);
  EXPECT_EQ(config_->initialCoins, 500) << "the design data's values stay";

  // The service comes back: the next refresh succeeds and the delay is 300 000 ms again.
  backend_.ClearFault(kConfigPath);
  Publish(R"({"expiry": "2030-01-01T00:00:00Z", "game": {"init": {"inventory": {"coins": 700}}}})", "\"v2\"");
  ASSERT_TRUE(Frames([&] { return counter_.applied == 1; }, 1000));
  EXPECT_EQ(config_->initialCoins, 700);
  EXPECT_EQ(config_->refreshTimer.duration, CrmConfigMgr::kRefreshPeriodMs);
  // Success puts the index back to its starting value, so a later failure would wait 20 000 ms
  // again and not 300 000.
  EXPECT_EQ(config_->retryIndex, 0);
}

TEST_F(CrmConfigBackEndTest, WithoutASynchronisedClockTheDefaultConfigurationIsDispatched) {
  testkit::LogCapture log;
  // Undoes the fixture's synchronised clock before Start, so the first update already finds no
  // server time.
  timer_.clockReference = 0;
  config_->Start();
  ASSERT_TRUE(Frames([&] { return counter_.applied == 1; }));
  EXPECT_EQ(backend_.Hits(kConfigPath), 0u) << "no refresh without the server's time";
  EXPECT_EQ(log.Count("CrmConfigMgr::OnDefaultConfigDispatched - response : "), 1u);
  EXPECT_EQ(log.Count("OnCurrentConfigDispatched"), 0u);
  EXPECT_FALSE(config_->currentConfigUsed);
  EXPECT_EQ(config_->initialCoins, 500);
  // No refresh ran, so listeners hear of the application alone, without a "refreshed" before it.
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"applied"}));
}

}  // namespace
