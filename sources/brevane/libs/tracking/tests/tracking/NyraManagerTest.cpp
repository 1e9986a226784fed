// The online-client link against the loopback back end (the locator's "/locate" and "/authorize"
// with the anonymous account): the tracking service's URL table, the token for "tracking_bi" kept
// enciphered and out of the log, the refusal followed by a change of credentials, one listener
// however often it is registered, a stable device id, and readers that always see a whole address
// while it changes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraEventNotifier.h"
#include "online-client/identity/NyraDeviceId.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/OnlineClientRelease.h"
#include "tracking/NyraManager.h"
#include "tracking/TokenCipher.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

constexpr std::uint32_t kGameId = 77;

class StillClock final : public vtwebtools::Clock {
 public:
  std::uint64_t NowMs() override { return 5000; }
  void SleepMs(std::int32_t) override { std::this_thread::yield(); }
};

class NyraManagerTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.preferences = dir_.Str() + "/preferences";
    config.caches = dir_.Str() + "/caches";
    config.networkInterface = "brv-none0";
    NyraDeviceId::ForgetUserIdForTesting();
    ASSERT_TRUE(backend_.Ok());
    Nyra::SetClock(&still_);
    platform_ = PlatformLayer::Create();
    ASSERT_TRUE(platform_);
    nyra_ = Nyra::CreateInstance("game", platform_);
    ASSERT_TRUE(nyra_);
    backend_.SetConfig("/config/game", R"({"dressin": ")" + backend_.server.BaseUrl() + "\"}");
    backend_.SetAddress("auth", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
    std::string answer;
    ASSERT_EQ(nyra_->Initialize(answer), 0);

    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    manager_->gameId = kGameId;
    manager_->onlineClient = nyra_;
    // Launched and resumed: the link's control events pass the manager's gate.
    manager_->launched = true;
    manager_->sessionNumber = 1;
    manager_->resumed = true;
    store_->manager = manager_.get();
    link_ = std::make_shared<vtotv3::NyraManager>();
    manager_->nyraManager = link_;
    link_->Init(manager_.get());
  }
  void TearDown() override {
    link_.reset();
    manager_.reset();
    if (nyra_) nyra_->StopThread();
    nyra_.reset();
    platform_.reset();
    testkit::WaitForOnlineClientRelease();
    Nyra::DispatchPendingCallbacks();
    Nyra::SetInitializedForTesting(false);
    Nyra::SetClock(nullptr);
    NyraDeviceId::ForgetUserIdForTesting();
    PlatformStoreTest::TearDown();
  }

  // Delivers the client's completions until the condition holds; false after ten real seconds.
  template <typename Condition>
  bool DeliverUntil(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Nyra::DispatchPendingCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The control events the link added so far (types 8 to 10), oldest first.
  std::vector<std::shared_ptr<vtotv3::Event>> ControlEvents() {
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    std::vector<std::shared_ptr<vtotv3::Event>> events;
    for (const auto& event : store_->incomingQueue) {
      if (event->GetType() >= 8 && event->GetType() <= 10) events.push_back(event);
    }
    return events;
  }

  testkit::OnlineBackEnd backend_;
  StillClock still_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
  std::shared_ptr<vtotv3::NyraManager> link_;
};

TEST_F(NyraManagerTest, ServiceUrlTable) {
  const std::string port = std::to_string(backend_.server.Port());
  const struct {
    std::string located;
    std::string host;
    bool useTls;
  } rows[] = {
      {"http://trsv2.example", "trsv2.example", false},
      {"https://trsv2.example:8443", "trsv2.example:8443", true},
      {"127.0.0.1:" + port, "127.0.0.1:" + port, true},  // no scheme: the TLS choice stays
      {"http://127.0.0.1:" + port, "127.0.0.1:" + port, false},
      {"trsv2.plain", "trsv2.plain", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.located);
    backend_.SetAddress("trsv2", row.located);
    link_ = std::make_shared<vtotv3::NyraManager>();
    link_->Init(manager_.get());
    link_->RequestServiceUrl();
    ASSERT_TRUE(DeliverUntil([&] { return link_->serviceUrlKnown.load(); }));
    const auto service = manager_->GetTrackingService();
    EXPECT_EQ(service->trackingHost, row.host);
    EXPECT_EQ(service->useTls, row.useTls);
    // Known once: a second request asks nothing.
    const std::size_t hits = backend_.Hits("/locate");
    link_->RequestServiceUrl();
    EXPECT_EQ(backend_.Hits("/locate"), hits);
  }
  EXPECT_NE(LogText().find("non TRSv2 URL from Nyra: 127.0.0.1:" + port), std::string::npos);
  // Another scheme is refused: the address stays as it was.
  backend_.SetAddress("trsv2", "ftp://trsv2.example");
  link_ = std::make_shared<vtotv3::NyraManager>();
  link_->Init(manager_.get());
  link_->RequestServiceUrl();
  ASSERT_TRUE(DeliverUntil([&] { return LogText().find("Unsupported scheme") != std::string::npos; }));
  EXPECT_FALSE(link_->serviceUrlKnown);
  EXPECT_EQ(manager_->GetTrackingService()->trackingHost, "trsv2.plain");
}

TEST_F(NyraManagerTest, TokenArrivesAsControlEventAndIsKeptEnciphered) {
  link_->RequestHbrAccessToken();
  EXPECT_TRUE(link_->tokenHeld);
  EXPECT_GT(link_->tokenRequestTime.load(), 0u);
  ASSERT_TRUE(DeliverUntil([&] { return !ControlEvents().empty(); }));
  const auto events = ControlEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->GetType(), 8u);
  const std::string token = events[0]->GetTokenParameter();
  ASSERT_EQ(backend_.Grants().size(), 1u);
  EXPECT_EQ(token, backend_.Grants().back().accessToken);
  EXPECT_EQ(backend_.Grants().back().scopes, std::set<std::string>{"tracking_bi"});
  EXPECT_EQ(testkit::OnlineBackEnd::FormValue(backend_.RequestsTo("/authorize").back().body, "scope"), "tracking_bi");

  store_->OnNewToken(token);
  const std::vector<std::string> stored = trackingtest::ReadStream(PathOf("FAT.bin")).payloads;
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].find(token), std::string::npos);
  std::string back;
  ASSERT_TRUE(vtotv3::TokenCipher(kGameId).Decrypt(stored[0], back));
  EXPECT_EQ(back, token);
  const std::string log = LogText();
  for (const std::string& secret : backend_.Secrets()) EXPECT_EQ(log.find(secret), std::string::npos);
}

TEST_F(NyraManagerTest, FaultsOfTheTokenRequest) {
  const struct {
    const char* name;
    testkit::OnlineBackEnd::Fault fault;
    bool refused;
  } rows[] = {
      {"403", testkit::OnlineBackEnd::Fault(403), true},
      {"500", testkit::OnlineBackEnd::Fault(500), false},
      {"malformed", testkit::OnlineBackEnd::Fault::MalformedJson(), false},
      {"not an object", testkit::OnlineBackEnd::Fault::NotObject(), false},
      {"expired token", testkit::OnlineBackEnd::Fault::ExpiredToken(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    backend_.FailUnder("/authorize", row.fault);
    link_ = std::make_shared<vtotv3::NyraManager>();
    link_->Init(manager_.get());
    const std::size_t hits = backend_.Hits("/authorize");
    link_->RequestHbrAccessToken();
    ASSERT_TRUE(link_->tokenHeld);
    ASSERT_TRUE(DeliverUntil([&] { return !link_->tokenHeld.load(); }));
    EXPECT_GT(backend_.Hits("/authorize"), hits);
    EXPECT_EQ(link_->tokenRefused.load(), row.refused);
    const auto events = ControlEvents();
    const bool refusalAdded = !events.empty() && events.back()->GetType() == 10u;
    EXPECT_EQ(refusalAdded, row.refused);
    {
      std::lock_guard<std::mutex> hold(store_->incomingLock);
      store_->incomingQueue.clear();
    }
  }
  backend_.ClearFault("/authorize");
}

TEST_F(NyraManagerTest, StalledAnswerAddsNothingUntilItArrives) {
  backend_.FailUnder("/authorize", testkit::OnlineBackEnd::Fault::Hold());
  link_->RequestHbrAccessToken();
  ASSERT_TRUE(DeliverUntil([&] { return backend_.Hits("/authorize") == 1; }));
  for (int i = 0; i < 50; ++i) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(ControlEvents().empty());
  EXPECT_TRUE(link_->tokenHeld);
  backend_.ReleaseHeld();
  ASSERT_TRUE(DeliverUntil([&] { return !ControlEvents().empty(); }));
  EXPECT_EQ(ControlEvents()[0]->GetType(), 8u);
  backend_.ClearFault("/authorize");
}

TEST_F(NyraManagerTest, RefusalThenCredentialsChangeGivesOneLinkingEventAndNoRequest) {
  backend_.FailUnder("/authorize", testkit::OnlineBackEnd::Fault(403));
  link_->RequestHbrAccessToken();
  ASSERT_TRUE(DeliverUntil([&] { return link_->tokenRefused.load(); }));
  ASSERT_EQ(ControlEvents().size(), 1u);
  EXPECT_EQ(ControlEvents()[0]->GetType(), 10u);
  const std::size_t hits = backend_.Hits("/authorize");

  NyraEventNotifier::GetInstance()->Raise(0, 1);
  Nyra::DispatchPendingCallbacks();
  const auto events = ControlEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]->GetType(), 9u);
  EXPECT_EQ(backend_.Hits("/authorize"), hits);
  EXPECT_FALSE(link_->tokenHeld);
}

TEST_F(NyraManagerTest, OneListenerHoweverOftenRegisteredAndAStableDeviceId) {
  link_->RegisterListener();
  link_->RegisterListener();
  int mine = 0;
  for (const NyraEventNotifier::Listener& listener : NyraEventNotifier::GetInstance()->GetListeners(0)) {
    if (listener.userData == link_.get()) ++mine;
  }
  EXPECT_EQ(mine, 1);
  NyraEventNotifier::GetInstance()->Raise(0, 1);
  EXPECT_EQ(ControlEvents().size(), 1u);

  const std::string id = link_->GetDeviceId();
  EXPECT_EQ(id.rfind("anonymous:", 0), 0u) << id;
  EXPECT_EQ(link_->GetDeviceId(), id);

  // A link that is gone is not called by the notifier.
  link_.reset();
  manager_->nyraManager.reset();
  NyraEventNotifier::GetInstance()->Raise(0, 1);
  EXPECT_EQ(ControlEvents().size(), 1u);
}

TEST_F(NyraManagerTest, WithoutTheClientTheGettersFallBack) {
  manager_->onlineClient.reset();
  link_ = std::make_shared<vtotv3::NyraManager>();
  link_->Init(manager_.get());
  EXPECT_FALSE(link_->listenerRegistered);
  EXPECT_EQ(link_->GetGlobalDeviceId(), "000000000000");
  const std::string id = link_->GetDeviceId();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(link_->GetDeviceId(), id);
  link_->GetDataCenterId();
  EXPECT_EQ(link_->DataCenterId(), "");
  EXPECT_NE(LogText().find("[NyraManager]: (!) Nyra is not initialized"), std::string::npos);
}

TEST(TrackingServiceConcurrencyTest, ReadersRacingAHostChangeSeeWholeCopies) {
  testkit::TempDir dir;
  vtotv3::EventStore store(dir.Str() + "/gv3/", dir.Str() + "/");
  vtotv3::TrackingManagerImpl manager(store);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        const auto service = manager.GetTrackingService();
        // Each writer pairs a host with its TLS choice.
        const bool plain = service->trackingHost.rfind("plain-", 0) == 0;
        if (service->trackingHost != vtotv3::kDefaultServiceHost && plain == service->useTls) ++torn;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    const bool tls = i % 2 == 0;
    const std::string host = (tls ? "secure-" : "plain-") + std::to_string(i) + ".example";
    manager.SetTrackingService(host, &tls);
  }
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(manager.GetTrackingService()->trackingHost, "plain-1999.example");
}

}  // namespace
