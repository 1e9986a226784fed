// The client object: one at a time, its set-up, and its destruction with jobs queued and running,
// from the game thread, from a job thread and from a delivered callback.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "online-client/core/NyraLog.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_Pilvo.h"
#include "online-client/services/Nyra_Quen.h"
#include "online-client/services/Nyra_Sorvel.h"
#include "online-client/services/Nyra_Tavik.h"
#include "testkit/TempDir.h"
#include "vtwebtools/VtWebTools.h"

namespace {

using online_test::Events;
using online_test::Gate;
using online_test::JobTask;
using online_test::UpdateUntil;

class NyraClientTest : public ::testing::Test {
 protected:
  void SetUp() override { Nyra::SetClock(&clock_); }
  void TearDown() override {
    Nyra::DispatchPendingCallbacks();
    Nyra::SetInitializedForTesting(false);
    NyraLogSetThreshold(0);
    NyraLogSetOutput(nullptr);
    Nyra::SetClock(nullptr);
  }
  testkit::ManualClock clock_;
};

TEST_F(NyraClientTest, OneClientAtATime) {
  std::shared_ptr<Nyra> first = Nyra::CreateInstance("game-1", {});
  ASSERT_TRUE(first);
  EXPECT_EQ(Nyra::GetInstance().lock(), first);
  EXPECT_FALSE(Nyra::CreateInstance("game-2", {}));
  EXPECT_EQ(Nyra::GetInstance().lock()->GetClientId(), "game-1");
  first.reset();
  EXPECT_TRUE(Nyra::GetInstance().expired());
  std::shared_ptr<Nyra> second = Nyra::CreateInstance("game-2", {});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetClientId(), "game-2");
}

TEST_F(NyraClientTest, SetupMakesTheFrontEndsAndNames) {
  NyraLogSetThreshold(5);
  std::shared_ptr<Nyra> nyra = Nyra::CreateInstance("game", {});
  ASSERT_TRUE(nyra);
  EXPECT_EQ(NyraLogGetThreshold(), 0u);
  const char* const names[] = {nullptr,  "storage",    "message",  "feeds",           "leaderboard", "social",
                               "asset",  "matchmaker", "lottery",  "voice",           "auth",        "dressin",
                               "config", "alert",      "schedule", "globalidservice", "transaction", nullptr};
  for (std::size_t i = 0; i < 18; ++i) {
    if (names[i])
      EXPECT_STREQ(NyraServiceDirectory::ServiceName(static_cast<std::int32_t>(i)), names[i]) << i;
    else
      EXPECT_EQ(NyraServiceDirectory::ServiceName(static_cast<std::int32_t>(i)), nullptr) << i;
    EXPECT_FALSE(nyra->GetServices().GetServiceClient(static_cast<std::int32_t>(i))) << i;
  }
  const NyraFrontEnd* const frontEnds[] = {
      nyra->GetServices().Get<Nyra_Keld>(),          nyra->GetServices().Get<Nyra_Tavik>(),
      nyra->GetServices().Get<Nyra_Pilvo>(),         nyra->GetServices().Get<Nyra_Sorvel>(),
      nyra->GetServices().Get<Nyra_Movran>(),        nyra->GetServices().Get<Nyra_Quen>(),
      nyra->GetServices().Get<Nyra_GlobalDeviceID>()};
  for (const NyraFrontEnd* frontEnd : frontEnds) {
    ASSERT_NE(frontEnd, nullptr);
    EXPECT_EQ(frontEnd->client.lock(), nyra);
  }
  // The lock of each index: front-ends own theirs, the others share one.
  EXPECT_EQ(&nyra->GetServices().ServiceLock(0), &nyra->GetServices().ownServiceLock);
  EXPECT_EQ(&nyra->GetServices().ServiceLock(1), &nyra->GetServices().Get<Nyra_Tavik>()->lock);
  EXPECT_EQ(&nyra->GetServices().ServiceLock(10), &nyra->GetServices().Get<Nyra_Keld>()->lock);
  EXPECT_EQ(&nyra->GetServices().ServiceLock(3), &nyra->GetServices().sharedServiceLock);
  EXPECT_EQ(nyra->GetForCredentialType(), 20);
  EXPECT_EQ(nyra->GetThreadPriorityClass(), 1);
  // Until the services are filled in, their operations answer that there is none; a filled-in one refuses
  // before initialisation.
  NyraRequest request;
  EXPECT_EQ(nyra->GetServices().Get<Nyra_Tavik>()->HandleSetData(request), NyraResult::kNotInitialized);
  EXPECT_EQ(nyra->GetServices().Get<Nyra_Movran>()->JoinGroup(20, "g", false, {}, nullptr),
            NyraResult::kNotInitialized);
}

TEST_F(NyraClientTest, DestroyingAnInitialisedClientStopsItAndSaysSo) {
  testkit::TempDir dir;
  const std::string logPath = dir.Str() + "/log.txt";
  for (bool initialised : {false, true}) {
    std::shared_ptr<Nyra> nyra = Nyra::CreateInstance("game", {});
    ASSERT_TRUE(nyra);
    std::FILE* log = std::fopen(logPath.c_str(), "w");
    ASSERT_NE(log, nullptr);
    NyraLogSetOutput(log);
    NyraLogSetThreshold(4);  // admits the line of level 4
    Nyra::SetInitializedForTesting(initialised);
    vtwebtools::VtWebTools* http = Nyra::InitializeHttp();
    ASSERT_TRUE(http->IsInitialized());
    nyra.reset();
    NyraLogSetOutput(nullptr);
    std::fclose(log);
    EXPECT_FALSE(Nyra::IsInitialized());
    EXPECT_FALSE(http->IsInitialized());  // the HTTP layer instance was terminated
    EXPECT_EQ(dir.Read("log.txt"),
              initialised ? "[NYRA_INFO] Calling destructor on VtWebTools before deintialization\n" : "")
        << initialised;
  }
}

// Destruction with blocking jobs: five 10000 jobs on worker 0, three running (each waiting at its
// gate) and two queued.
class NyraClientConcurrency : public NyraClientTest {
 protected:
  void StartJobs(std::shared_ptr<Nyra> ownerForTheFirstJob) {
    for (int i = 0; i < 5; ++i) {
      std::function<void()> job = [this, i] {
        started_.Add();
        gates_[i].Wait();
        // Whether the client was already being destroyed while this job still ran.
        if (Nyra::GetInstance().expired()) endedDuringTeardown_.Add();
        ended_.Add();
      };
      if (i == 0 && ownerForTheFirstJob) {
        // This job holds the client's last handle and lets go of it on its own thread.
        job = [this, owner = std::move(ownerForTheFirstJob)]() mutable {
          started_.Add();
          gates_[0].Wait();
          owner.reset();
          ended_.Add();
        };
      }
      ThreadManager::GetInstance()->PushTask(
          JobTask(std::move(job), [this](std::int32_t op, const std::string&, std::int32_t error, void*) {
            results_.push_back(std::to_string(op) + ":" + std::to_string(error));
          }));
    }
    for (int i = 0; i < 3; ++i) ThreadManager::GetInstance()->Update();
    started_.WaitFor(3);
  }
  // Opens the running jobs' gates once the queued two have been completed as cancelled (the
  // pending list, empty before, holds their records), which the destruction does before it waits
  // for the running jobs.
  std::thread OpenGatesWhenQueueIsCancelled() {
    return std::thread([this] {
      while (Nyra::PendingCallbackCount() < 2) std::this_thread::yield();
      for (int i = 0; i < 5; ++i) gates_[i].Open();
    });
  }

  Gate gates_[5];
  Events started_;
  Events ended_;
  Events endedDuringTeardown_;
  std::vector<std::string> results_;
};

TEST_F(NyraClientConcurrency, DestroyedOnTheGameThreadWithJobsQueuedAndRunning) {
  std::shared_ptr<Nyra> nyra = Nyra::CreateInstance("game", {});
  ASSERT_TRUE(nyra);
  StartJobs(nullptr);
  ASSERT_EQ(Nyra::PendingCallbackCount(), 0u);
  std::thread opener = OpenGatesWhenQueueIsCancelled();
  nyra.reset();  // returns only after the running jobs have ended
  EXPECT_EQ(ended_.Count(), 3);
  EXPECT_EQ(endedDuringTeardown_.Count(), 3);
  opener.join();
  Nyra::DispatchPendingCallbacks();
  // The queued two were cancelled first; the running three completed as jobs do.
  ASSERT_EQ(results_.size(), 5u);
  EXPECT_EQ(std::count(results_.begin(), results_.begin() + 2, "10000:606"), 2);
  EXPECT_EQ(std::count(results_.begin() + 2, results_.end(), "10000:-1996"), 3);
  EXPECT_EQ(started_.Count(), 3);
  EXPECT_TRUE(Nyra::CreateInstance("again", {}));
}

TEST_F(NyraClientConcurrency, LastHandleDroppedOnAJobThread) {
  std::shared_ptr<Nyra> nyra = Nyra::CreateInstance("game", {});
  ASSERT_TRUE(nyra);
  std::weak_ptr<Nyra> watch = nyra;
  StartJobs(std::move(nyra));
  // The job drops the last handle; its own thread cannot tear the client down (that waits for
  // the job threads), so the teardown waits for the game thread's delivery.
  gates_[0].Open();
  ended_.WaitFor(1);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(Nyra::CreateInstance("too early", {}));  // the old client is still being let go
  // Pending now: the teardown, then that job's own completion.
  while (Nyra::PendingCallbackCount() < 2) std::this_thread::yield();
  for (int i = 1; i < 5; ++i) gates_[i].Open();
  Nyra::DispatchPendingCallbacks();  // runs the teardown, which waits for the other two jobs
  EXPECT_EQ(ended_.Count(), 3);
  Nyra::DispatchPendingCallbacks();
  ASSERT_EQ(results_.size(), 5u);
  EXPECT_EQ(std::count(results_.begin(), results_.end(), "10000:606"), 2);
  EXPECT_EQ(std::count(results_.begin(), results_.end(), "10000:-1996"), 3);
  EXPECT_TRUE(Nyra::CreateInstance("again", {}));
}

TEST_F(NyraClientConcurrency, ACallbackThatDestroysTheClientReturns) {
  std::shared_ptr<Nyra> nyra = Nyra::CreateInstance("game", {});
  ASSERT_TRUE(nyra);
  // Two jobs stay queued (no update runs); a delivered callback lets the client go.
  std::vector<std::string> results;
  for (int i = 0; i < 2; ++i)
    ThreadManager::GetInstance()->PushTask(
        JobTask([] {}, [&](std::int32_t op, const std::string&, std::int32_t e,
                           void*) { results.push_back(std::to_string(op) + ":" + std::to_string(e)); }));
  NyraTask destroyer;
  destroyer.opCode = NyraOpCodes::kGetServerTime;
  destroyer.callback = [&](std::int32_t, const std::string&, std::int32_t, void*) { nyra.reset(); };
  Nyra::CompleteTask(destroyer, "", 0);
  Nyra::DispatchPendingCallbacks();
  EXPECT_FALSE(nyra);
  EXPECT_TRUE(Nyra::GetInstance().expired());
  // The cancellations made during that delivery come with the next one.
  EXPECT_TRUE(results.empty());
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(results, (std::vector<std::string>{"10000:606", "10000:606"}));
}

}  // namespace
