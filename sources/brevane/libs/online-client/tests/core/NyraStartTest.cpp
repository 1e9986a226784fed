// The client's start against the loopback back end: the worker thread, operation 501 (once, one at
// a time, and its failure), and the refresh of a service's address by the worker loop.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "ClientFixture.h"
#include "IdentityFixture.h"
#include "LocatorBackEnd.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Dressin.h"
#include "online-client/services/Nyra_Dressin.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"

namespace {

// A clock the test moves by hand; a sleep only lets other threads run.
class HandClock final : public vtwebtools::Clock {
 public:
  std::uint64_t NowMs() override { return now_.load(); }
  void SleepMs(std::int32_t) override { std::this_thread::yield(); }
  void Advance(std::uint64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::uint64_t> now_{5000};
};

class NyraStartTest : public online_test::ClientTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(services_.Ok());
    ClientTest::SetUp();
    Nyra::SetClock(&still_);
    backend_.SetConfig("/config/game", R"({"dressin": ")" + server_.BaseUrl() + R"(", "status": "current"})");
  }
  void TearDown() override {
    online_test::StopAndRelease(nyra_);
    ClientTest::TearDown();
  }
  bool HasWorkerThread() { return WorkerThread() != nullptr; }
  const vtwebtools::Thread* WorkerThread() {
    vtwebtools::MutexLock lock(nyra_->clientLock);
    return nyra_->workerThread.get();
  }
  std::size_t ServiceClientCount() {
    std::size_t count = 0;
    for (std::int32_t i = 0; i < Nyra::kServiceCount; ++i) count += nyra_->GetServiceClient(i) ? 1 : 0;
    return count;
  }
  template <typename Condition>
  void DeliverUntil(Condition done) {
    while (!done()) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
  }

  online_test::StillClock still_;
  HandClock hand_;  // outlives the client, whose HTTP layer keeps the clock it started with
  // Made before the back end and gone after it: the server stops before the folders go.
  online_test::IdentityFolders folders_;
  online_test::LoopbackServices services_;
  testkit::LoopbackHttpServer& server_ = services_.server;
  online_test::LocatorBackEnd& backend_ = services_.backend;
};

TEST_F(NyraStartTest, InitialisationFromTheConfigurationAnswerHappensOnce) {
  nyra_->clientId = "game";
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  std::string result;
  ASSERT_EQ(nyra_->Initialize(result), 0);
  EXPECT_EQ(result, R"({"dressin": ")" + server_.BaseUrl() + R"(", "status": "current"})");
  EXPECT_TRUE(Nyra::IsInitialized());
  const auto locator = std::static_pointer_cast<Dressin>(nyra_->GetServiceClient(Nyra_Dressin::kServiceIndex));
  ASSERT_TRUE(locator);
  EXPECT_EQ(locator->GetBaseUrl(), server_.BaseUrl());
  EXPECT_EQ(locator->GetVersionStatus(), "current");
  {
    vtwebtools::MutexLock lock(nyra_->deviceInfoLock);
    EXPECT_FALSE(nyra_->deviceInfo.deviceId.empty());
  }
  // The credential texts answer from the stored anonymous login.
  std::string credential;
  EXPECT_EQ(nyra_->GetCredentialInfo(20, Nyra::kCredentialText, credential), 0);
  EXPECT_EQ(credential, "anonymous:" + NyraUtils::MakeAnonymousLogin(NyraDeviceId::GetUserId()).username);
  EXPECT_EQ(nyra_->IsAccountLoggedIn(20), 0);
  EXPECT_EQ(nyra_->IsAccountLoggedIn(14), NyraResult::kNotLoggedIn);
  // Once initialised nothing more is sent.
  const std::size_t sent = server_.Requests().size();
  EXPECT_EQ(nyra_->Initialize(result), 0);
  EXPECT_EQ(nyra_->InitializeAndLoadServiceUrls("eu", result), 0);
  EXPECT_EQ(server_.Requests().size(), sent);
  // Starting again keeps the one worker thread.
  const vtwebtools::Thread* worker = WorkerThread();
  EXPECT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  EXPECT_EQ(WorkerThread(), worker);
}

TEST_F(NyraStartTest, OneInitialisationAtATime) {
  nyra_->clientId = "game";
  testkit::HttpReply held =
      testkit::HttpReply::Text(200, R"({"dressin": ")" + server_.BaseUrl() + R"("})", "application/json");
  held.hold = "config";
  server_.On("/config/game", held);
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  std::atomic<std::int32_t> first{1};
  std::thread starter([&] {
    std::string result;
    first.store(nyra_->Initialize(result));
  });
  const bool arrived = server_.WaitForRequests(1, std::chrono::seconds(30));
  std::string result;
  if (arrived) {
    EXPECT_EQ(nyra_->Initialize(result), NyraResult::kInitializing);
  }
  server_.Release("config");
  starter.join();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(first.load(), 0);
  EXPECT_TRUE(Nyra::IsInitialized());
}

TEST_F(NyraStartTest, AFailedInitialisationLeavesTheClientStopped) {
  nyra_->clientId = "game";
  backend_.FailUnder("/config", 503);
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  ASSERT_TRUE(HasWorkerThread());
  std::string result;
  EXPECT_EQ(nyra_->Initialize(result), 503);
  EXPECT_FALSE(Nyra::IsInitialized());
  EXPECT_FALSE(HasWorkerThread());
  EXPECT_EQ(ServiceClientCount(), 0u);
  // Started again, once or twice: one worker thread, the first one.
  EXPECT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  const vtwebtools::Thread* first = WorkerThread();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  EXPECT_EQ(WorkerThread(), first);
}

TEST_F(NyraStartTest, TheWorkerLoopRefreshesAServicesAddress) {
  nyra_->clientId = "game";
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  std::string result;
  ASSERT_EQ(nyra_->Initialize(result), 0);
  server_.On("/work", testkit::HttpReply::Text(200, "done"));
  backend_.SetAddress("storage", "127.0.0.1:" + std::to_string(server_.Port()));
  // A storage client at a stale address; its requests go to the loopback server by full URL.
  auto storage = std::make_shared<BaseServiceManager>("storage", "game", 3);
  storage->SetBaseUrl("stale.example:1");
  nyra_->SetServiceClient(1, storage);
  for (int i = 0; i < 15; ++i) {
    auto request = std::make_shared<ServiceRequest>();
    request->url = server_.BaseUrl() + "/work";
    ASSERT_EQ(storage->SendCompleteRequest(request), 0);
  }
  // Fifteen starts ask for the address again; the answer arrives with the game thread's delivery.
  DeliverUntil([&] { return storage->GetBaseUrl() != "stale.example:1"; });
  EXPECT_EQ(storage->GetBaseUrl(), "127.0.0.1:" + std::to_string(server_.Port()));
  // Codes of other services and empty addresses change nothing.
  storage->SetBaseUrl("kept");
  Nyra::OnServiceUrlRefreshed(NyraOpCodes::kLocateFeeds, "", 0, nullptr);
  Nyra::OnServiceUrlRefreshed(NyraOpCodes::kLocateMatchmaker, "", 0, nullptr);
  Nyra::OnServiceUrlRefreshed(NyraOpCodes::kLocateStorage, "", 5, nullptr);
  EXPECT_EQ(storage->GetBaseUrl(), "kept");
  {
    vtwebtools::MutexLock lock(nyra_->ServiceLock(1));
    nyra_->serviceUrls[1].clear();
  }
  Nyra::OnServiceUrlRefreshed(NyraOpCodes::kLocateStorage, "", 0, nullptr);
  EXPECT_EQ(storage->GetBaseUrl(), "kept");
}

TEST_F(NyraStartTest, SixteenSecondsAfterAStartTheAddressIsAskedAgain) {
  Nyra::SetClock(&hand_);
  nyra_->clientId = "game";
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  std::string result;
  ASSERT_EQ(nyra_->Initialize(result), 0);
  server_.On("/work", testkit::HttpReply::Text(200, "done"));
  backend_.SetAddress("storage", "127.0.0.1:" + std::to_string(server_.Port()));
  auto storage = std::make_shared<BaseServiceManager>("storage", "game", 3);
  storage->SetBaseUrl("stale.example:1");
  nyra_->SetServiceClient(1, storage);
  auto request = std::make_shared<ServiceRequest>();
  request->url = server_.BaseUrl() + "/work";
  ASSERT_EQ(storage->SendCompleteRequest(request), 0);
  const std::size_t before = server_.Requests().size();
  hand_.Advance(15000);
  // Not yet: nothing is asked before 16 seconds.
  for (int i = 0; i < 20; ++i) nyra_->RunWorkerPass();
  EXPECT_EQ(server_.Requests().size(), before);
  hand_.Advance(1000);
  DeliverUntil([&] { return storage->GetBaseUrl() != "stale.example:1"; });
  EXPECT_EQ(storage->GetBaseUrl(), "127.0.0.1:" + std::to_string(server_.Port()));
}

TEST_F(NyraStartTest, DestroyingTheClientWhileAServerTimeJobIsInsideTheLocator) {
  nyra_->clientId = "game";
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  std::string result;
  ASSERT_EQ(nyra_->Initialize(result), 0);
  testkit::HttpReply held = testkit::HttpReply::Text(200, "auth.example:1");
  held.hold = "never";
  server_.On("/locate", held);
  std::int64_t seconds = 0;
  std::atomic<int> calls{0};
  std::atomic<std::int32_t> error{1};
  ASSERT_EQ(nyra_->GetServerTime(
                &seconds, true,
                [&](std::int32_t, const std::string&, std::int32_t code, void*) {
                  error.store(code);
                  calls.fetch_add(1);
                },
                nullptr),
            0);
  const std::size_t before = server_.Requests().size();
  while (server_.Requests().size() == before) std::this_thread::yield();
  // The job waits inside the locator; the client goes.
  online_test::StopAndRelease(nyra_);
  while (calls.load() == 0) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(error.load(), NyraResult::kCancelled);
}

}  // namespace
