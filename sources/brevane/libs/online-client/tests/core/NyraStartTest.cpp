// The client's start against the loopback back end: the worker thread, operation 501 (once, one at
// a time, and its failure), and the refresh of a service's address by the worker loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "IdentityFixture.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Dressin.h"
#include "online-client/services/Nyra_Arvo.h"
#include "online-client/services/Nyra_Dressin.h"
#include "testkit/ManualClock.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"
#include "vtwebtools/Json.h"
#include "vtwebtools/VtWebTools.h"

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
  std::string ClientId() const override { return "game"; }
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
  // Starts and initialises the client; its locator, or null (with the failure reported).
  std::shared_ptr<Dressin> StartedLocator() {
    EXPECT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
    std::string result;
    EXPECT_EQ(nyra_->Initialize(result), 0);
    return std::static_pointer_cast<Dressin>(
        nyra_->GetServices().GetServiceClient(NyraServiceDirectory::kLocatorIndex));
  }
  const vtwebtools::Thread* WorkerThread() { return nyra_->GetWorkerThread(); }
  std::size_t ServiceClientCount() {
    std::size_t count = 0;
    for (std::int32_t i = 0; i < NyraServiceDirectory::kServiceCount; ++i)
      count += nyra_->GetServices().GetServiceClient(i) ? 1 : 0;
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
  testkit::OnlineBackEnd services_;
  testkit::LoopbackHttpServer& server_ = services_.server;
  testkit::OnlineBackEnd& backend_ = services_;
};

TEST_F(NyraStartTest, InitialisationFromTheConfigurationAnswerHappensOnce) {
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  std::string result;
  ASSERT_EQ(nyra_->Initialize(result), 0);
  EXPECT_EQ(result, R"({"dressin": ")" + server_.BaseUrl() + R"(", "status": "current"})");
  EXPECT_TRUE(Nyra::IsInitialized());
  const auto locator =
      std::static_pointer_cast<Dressin>(nyra_->GetServices().GetServiceClient(NyraServiceDirectory::kLocatorIndex));
  ASSERT_TRUE(locator);
  EXPECT_EQ(locator->GetBaseUrl(), server_.BaseUrl());
  EXPECT_EQ(locator->GetVersionStatus(), "current");
  EXPECT_FALSE(nyra_->GetCollectedDeviceInfo().deviceId.empty());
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
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  std::string result;
  ASSERT_EQ(nyra_->Initialize(result), 0);
  server_.On("/work", testkit::HttpReply::Text(200, "done"));
  backend_.SetAddress("storage", "127.0.0.1:" + std::to_string(server_.Port()));
  // A storage client at a stale address; its requests go to the loopback server by full URL.
  auto storage = std::make_shared<BaseServiceManager>(*Nyra::InitializeHttp(), "storage", "game", 3);
  storage->SetBaseUrl("stale.example:1");
  nyra_->GetServices().SetServiceClient(1, storage);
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
    vtwebtools::MutexLock lock(nyra_->GetServices().ServiceLock(1));
    nyra_->GetServices().ServiceUrl(1).clear();
  }
  Nyra::OnServiceUrlRefreshed(NyraOpCodes::kLocateStorage, "", 0, nullptr);
  EXPECT_EQ(storage->GetBaseUrl(), "kept");
}

TEST_F(NyraStartTest, SixteenSecondsAfterAStartTheAddressIsAskedAgain) {
  Nyra::SetClock(&hand_);
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  std::string result;
  ASSERT_EQ(nyra_->Initialize(result), 0);
  server_.On("/work", testkit::HttpReply::Text(200, "done"));
  backend_.SetAddress("storage", "127.0.0.1:" + std::to_string(server_.Port()));
  auto storage = std::make_shared<BaseServiceManager>(*Nyra::InitializeHttp(), "storage", "game", 3);
  storage->SetBaseUrl("stale.example:1");
  nyra_->GetServices().SetServiceClient(1, storage);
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
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  std::string result;
  ASSERT_EQ(nyra_->Initialize(result), 0);
  testkit::HttpReply held = testkit::HttpReply::Text(200, "auth.example:1");
  held.hold = "never";
  server_.On("/locate", held);
  const auto locateCount = [&] {
    std::size_t count = 0;
    for (const testkit::HttpRecord& record : server_.Requests())
      count += record.path == "/locate" && record.target.find("service=auth") != std::string::npos ? 1 : 0;
    return count;
  };
  const std::size_t before = locateCount();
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
  // The job's own request, not another of the start's: only then is the job inside the locator.
  while (locateCount() == before) std::this_thread::yield();
  // The job waits inside the locator; the client goes.
  online_test::StopAndRelease(nyra_);
  while (calls.load() == 0) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(error.load(), NyraResult::kCancelled);
}

// A job that outlives the worker loop (the start's data-centre list, queued before a stop) must
// not make a service client that no loop drives and then wait for it: it fails at once. A new
// start opens the directory again.
TEST_F(NyraStartTest, AfterAStopNoServiceClientIsMadeUntilTheNextStart) {
  backend_.SetDataCenters("", R"([{"name": "eu"}])");
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  nyra_->StopThread();
  ASSERT_EQ(nyra_->GetServices().GetServiceClient(NyraServiceDirectory::kDataCenterIndex), nullptr);
  const auto askForDataCentres = [&] {
    NyraRequest request;
    request.State().params["client_id"] = "game";
    return nyra_->GetServices().Get<Nyra_Arvo>()->HandleGetDataCenters(request);
  };
  std::future<std::int32_t> stopped = std::async(std::launch::async, askForDataCentres);
  const bool returned = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // A request left waiting is driven to its end by a new loop, so the test ends either way.
  if (!returned) {
    ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  }
  EXPECT_TRUE(returned);
  EXPECT_NE(stopped.get(), 0);
  EXPECT_EQ(nyra_->GetServices().GetServiceClient(NyraServiceDirectory::kDataCenterIndex), nullptr);

  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  EXPECT_EQ(askForDataCentres(), 0);
  EXPECT_NE(nyra_->GetServices().GetServiceClient(NyraServiceDirectory::kDataCenterIndex), nullptr);
}

// A job making a client asks the locator for the client's address while the client stops: once
// the worker loop is gone nothing drives that question, and the stop, which takes the creation
// locks, must not wait for the job that holds one.
TEST_F(NyraStartTest, AStopReturnsWhileAJobMakingAClientWaitsOnTheLocator) {
  const std::shared_ptr<Dressin> locator = StartedLocator();
  ASSERT_TRUE(locator);
  std::atomic<bool> inside{false};
  std::atomic<std::int32_t> located{0};
  std::future<bool> making = std::async(std::launch::async, [&] {
    return nyra_->GetServices().CreateServiceClient(5, [&](vtwebtools::VtWebTools&) {
      inside.store(true);
      // Asked once the stop has taken the worker loop away (and, most likely, joined it).
      while (HasWorkerThread()) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::string url;
      // A name the configuration answer does not hold, so the locator is asked.
      located.store(locator->GetServiceUrl("unlisted", url, nullptr));
      return std::shared_ptr<BaseServiceManager>();
    });
  });
  while (!inside.load()) std::this_thread::yield();
  std::future<void> stopping = std::async(std::launch::async, [&] { nyra_->StopThread(); });
  ASSERT_EQ(stopping.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the stop waits for the job";
  ASSERT_EQ(making.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_FALSE(making.get());
  // Cancelled, unless the loop's last pass still drove the question before it ended.
  EXPECT_TRUE(located.load() == NyraResult::kCancelled || located.load() == 0) << located.load();
  EXPECT_EQ(nyra_->GetServices().GetServiceClient(5), nullptr);
}

TEST_F(NyraStartTest, TheClientsTaskRowsFetchTheirConfigurationAnswer) {
  backend_.SetConfig("/config/game/datacenters/eu/urls", R"({"dressin": ")" + server_.BaseUrl() + R"("})");
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  struct Row {
    std::int32_t code;
    const char* params;
    const char* path;
  };
  const Row rows[] = {
      {NyraOpCodes::kInitialize, "{}", "/config/game"},
      {NyraOpCodes::kInitializeAndLoadServiceUrls, R"({"dataCenterName": "eu"})", "/config/game/datacenters/eu/urls"},
  };
  for (const Row& row : rows) {
    Nyra::SetInitializedForTesting(false);
    const std::size_t before = server_.Requests().size();
    NyraTask task;
    task.opCode = row.code;
    ASSERT_EQ(vtwebtools::JsonReader::Parse(task.params, row.params), 0);
    std::atomic<std::int32_t> result{1};
    std::atomic<bool> done{false};
    task.callback = [&](std::int32_t, const std::string&, std::int32_t error, void*) {
      result.store(error);
      done.store(true);
    };
    Nyra::DispatchTask(nullptr, task);
    DeliverUntil([&] { return done.load(); });
    EXPECT_EQ(result.load(), 0) << row.code;
    EXPECT_TRUE(Nyra::IsInitialized()) << row.code;
    // The configuration answers asked for since (the data-centre list of the start aside).
    std::vector<std::string> asked;
    const std::vector<testkit::HttpRecord> requests = server_.Requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
      const std::string& path = requests[i].path;
      if (path.rfind("/config/", 0) == 0 && path.find("/datacenters", path.size() - 12) == std::string::npos)
        asked.push_back(path);
    }
    EXPECT_EQ(asked, std::vector<std::string>{row.path}) << row.code;
  }
}

TEST_F(NyraStartTest, StartingARunningClientSucceedsWhateverTheRefreshAnswers) {
  Nyra::SetClock(&hand_);
  const std::shared_ptr<Dressin> locator = StartedLocator();
  ASSERT_TRUE(locator);
  const std::string moved = server_.BaseUrl() + "/moved";
  enum Answer { kNewAddresses, kServerError, kNoAnswer };
  struct Row {
    Answer answer;
    const char* shown;
  };
  for (const Row& row : {Row{kNewAddresses, "200"}, Row{kServerError, "503"}, Row{kNoAnswer, "no answer"}}) {
    switch (row.answer) {
      case kNewAddresses:
        backend_.SetConfig("/config/game", R"({"dressin": ")" + moved + R"(", "auth": "auth.example:9"})");
        break;
      case kServerError:
        backend_.FailUnder("/config", 503);
        break;
      case kNoAnswer: {
        testkit::HttpReply held = testkit::HttpReply::Text(200, R"({"dressin": "elsewhere.example:1"})");
        held.hold = "refresh";
        server_.On("/config/game", held);
        break;
      }
    }
    const std::size_t before = server_.Requests().size();
    std::atomic<bool> returned{false};
    std::int32_t started = 1;
    std::thread starter([&] {
      started = nyra_->StartThread(true, {}, nullptr, "");
      returned.store(true);
    });
    if (row.answer == kNoAnswer) {
      // Nothing arrives: once the clock passes the stall limit the transfer gives up.
      ASSERT_TRUE(server_.WaitForRequests(before + 1, std::chrono::seconds(30)));
      while (!returned.load()) {
        hand_.Advance(60 * 1000);
        std::this_thread::yield();
      }
    }
    starter.join();
    EXPECT_EQ(started, 0) << row.shown;
    // A refresh that fails leaves the addresses the client had.
    EXPECT_EQ(locator->GetBaseUrl(), moved) << row.shown;
    std::string auth;
    EXPECT_EQ(locator->FindServiceUrl("auth", auth), 0) << row.shown;
    EXPECT_EQ(auth, "auth.example:9") << row.shown;
  }
  server_.Release("refresh");
}

// A service client whose update, once armed, waits for a moment the test names and then asks for
// the client lock, as the worker loop's own calls do (the data-centre selection's hand-over of
// operation 502, the account questions). It asks by trying, so a test that fails can let it go.
class LockAskingClient : public BaseServiceManager {
 public:
  explicit LockAskingClient(Nyra& client)
      : BaseServiceManager(*Nyra::InitializeHttp(), "asker", "game", 1), client_(client) {}
  void Arm(std::function<bool()> moment) {
    std::lock_guard<std::mutex> lock(mutex_);
    moment_ = std::move(moment);
    taken_ = false;
    got_ = false;
  }
  // True once a pass of the worker loop has taken the armed moment and waits for it; a call the
  // moment follows must not start before, or the loop could end without another pass.
  bool WaitTaken() {
    std::unique_lock<std::mutex> lock(mutex_);
    return takenChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return taken_; });
  }
  void GiveUp() { giveUp_.store(true); }
  bool Got() {
    std::lock_guard<std::mutex> lock(mutex_);
    return got_;
  }
  void Update() override {
    BaseServiceManager::Update();
    std::function<bool()> moment;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      moment.swap(moment_);
      if (moment) {
        taken_ = true;
        takenChanged_.notify_all();
      }
    }
    if (!moment) return;
    while (!moment()) {
      if (giveUp_.load()) return;
      std::this_thread::yield();
    }
    while (!client_.ClientLockForTesting().TryLock()) {
      if (giveUp_.load()) return;
      std::this_thread::yield();
    }
    client_.ClientLockForTesting().Unlock();
    std::lock_guard<std::mutex> lock(mutex_);
    got_ = true;
  }

 private:
  Nyra& client_;
  std::mutex mutex_;
  std::condition_variable takenChanged_;
  std::function<bool()> moment_;
  bool taken_ = false;
  bool got_ = false;
  std::atomic<bool> giveUp_{false};
};

// Runs the call on a thread of its own; true when it returned within a bound far above what it
// needs, else the asking client is let go (so the call can end) and false.
template <typename Call>
bool ReturnsWhileAsked(LockAskingClient& asker, Call call) {
  std::mutex mutex;
  std::condition_variable changed;
  bool finished = false;
  std::thread caller([&] {
    call();
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    changed.notify_all();
  });
  bool returned = false;
  {
    std::unique_lock<std::mutex> lock(mutex);
    returned = changed.wait_for(lock, std::chrono::seconds(10), [&] { return finished; });
  }
  if (!returned) asker.GiveUp();
  caller.join();
  return returned;
}

TEST_F(NyraStartTest, StopAndRestartReturnWhileTheWorkerLoopAsksForTheClientLock) {
  const std::shared_ptr<Dressin> locator = StartedLocator();
  ASSERT_TRUE(locator);
  auto asker = std::make_shared<LockAskingClient>(*nyra_);
  nyra_->GetServices().SetServiceClient(1, asker);

  // A restart of the running client: the worker loop asks once the refresh waits for its ticks.
  const std::size_t before = server_.Requests().size();
  asker->Arm([&] { return locator->GetPendingCount() > 0 || server_.Requests().size() > before; });
  std::int32_t started = 1;
  EXPECT_TRUE(ReturnsWhileAsked(*asker, [&] { started = nyra_->StartThread(true, {}, nullptr, ""); }));
  EXPECT_EQ(started, 0);
  EXPECT_TRUE(asker->Got());

  // A stop: the worker loop asks once the stop has told it to end.
  asker->Arm([&] { return !nyra_->IsRunning(); });
  ASSERT_TRUE(asker->WaitTaken());
  EXPECT_TRUE(ReturnsWhileAsked(*asker, [&] { nyra_->StopThread(); }));
  EXPECT_TRUE(asker->Got());
  EXPECT_FALSE(HasWorkerThread());
  EXPECT_FALSE(Nyra::IsInitialized());

  // Started again and stopped from two threads at once: both return, with the one thread joined.
  ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
  ASSERT_TRUE(HasWorkerThread());
  std::thread first([&] { nyra_->StopThread(); });
  std::thread second([&] { nyra_->StopThread(); });
  first.join();
  second.join();
  EXPECT_FALSE(HasWorkerThread());
  EXPECT_FALSE(nyra_->IsRunning());
}

// The HTTP layer reads the client's clock as it is set at each reading: a clock installed for a
// while and then taken away and destroyed is not read again (the layer outlives it; a kept pointer
// would be a read of freed memory, which the sanitizer reports).
TEST(NyraHttpClock, TheHttpLayerFollowsTheClientsClockAndKeepsNoPointerToIt) {
  auto clock = std::make_unique<testkit::ManualClock>(5000);
  Nyra::SetClock(clock.get());
  vtwebtools::VtWebTools* http = Nyra::InitializeHttp();
  ASSERT_NE(http, nullptr);
  ASSERT_TRUE(http->IsInitialized());
  EXPECT_EQ(http->Update(), 0);
  Nyra::SetClock(nullptr);
  clock.reset();
  EXPECT_EQ(http->Update(), 0);
}

}  // namespace
