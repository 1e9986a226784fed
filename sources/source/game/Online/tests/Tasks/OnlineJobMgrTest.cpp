// Online tasks, their queues and the job manager on the driven online clock: attempts and the
// back-off, final codes, queue order, the timers, the start-up flags and completions that come
// after their task is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Events/EventDispatcher.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/Tasks/Impl/TaskGetServertime.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "testkit/OnlineTestClock.h"
#include "online-client/core/Nyra.h"
#include "testkit/LogCapture.h"

namespace {

using online_game_test::TestClock;

// A request task whose attempts end as the test says: at once with a code, or later through the
// request it made (kept by the test).
class ScriptedTask : public NyraRequestTask {
 public:
  explicit ScriptedTask(std::string name, std::vector<std::int32_t> immediate = {})
      : NyraRequestTask(std::move(name), 20), immediate_(std::move(immediate)) {}
  void Execute() override {
    ++executions;
    if (!immediate_.empty()) {
      const std::int32_t code = immediate_.front();
      if (immediate_.size() > 1) immediate_.erase(immediate_.begin());
      FinishNow(code);
      return;
    }
    requests.push_back(MakeRequest());
  }
  void OnFinished() override { ++finishedCalls; }
  int executions = 0;
  int finishedCalls = 0;
  std::vector<NyraRequest> requests;

 private:
  std::vector<std::int32_t> immediate_;
};

// Completes a kept request with a code, as the online client's delivery does.
void Complete(NyraRequest& request, std::int32_t code) {
  request.State().error = code;
  request.InvokeCallback();
}

struct Outcome {
  int calls = 0;
  bool success = false;
  std::int32_t code = 0;
};

std::shared_ptr<OnlineTaskQueue> QueueOf(std::vector<std::shared_ptr<OnlineTask>> tasks, Outcome& outcome) {
  auto queue = std::make_shared<OnlineTaskQueue>();
  for (auto& task : tasks) queue->Enqueue(task);
  queue->completion = [&outcome](bool success, std::int32_t code) {
    ++outcome.calls;
    outcome.success = success;
    outcome.code = code;
  };
  return queue;
}

class OnlineJobMgrTest : public ::testing::Test {
 protected:
  TestClock clock_;
  OnlineJobMgr jobs_;
  testkit::LogCapture log_;
};

TEST_F(OnlineJobMgrTest, AnImmediateRefusalIsRetriedAfterTheBackoffThenFailsTheQueue) {
  // A client that is not initialised refuses the server-time call at once with -21.
  std::shared_ptr<Nyra> client = Nyra::CreateInstance("jobs-test", {});
  ASSERT_TRUE(client);
  std::int64_t seconds = 0;
  auto task = std::make_shared<TaskGetServertime>(&seconds);
  Outcome outcome;
  jobs_.AddTask(QueueOf({task}, outcome));
  jobs_.Update(16);
  EXPECT_EQ(log_.Count("[TaskGetServertime] Run"), 1u);
  EXPECT_EQ(task->GetState(), OnlineTask::kStarted);  // the first attempt ended in its own update
  EXPECT_TRUE(task->Backoff().armed);
  EXPECT_EQ(task->ResultCode(), -21);
  EXPECT_TRUE(log_.Contains("[OnlineTask] 'hbr:GetServerTime' error[-21]: ''"));
  EXPECT_TRUE(log_.Contains("[OnlineTask] is need to retry: 'true', retry count: 0, max retry count: 3 "));
  // Each retry waits strictly more than 2000, 4000 and 5000 ms.
  for (const std::int64_t wait : {2000, 4000, 5000}) {
    const std::size_t runs = log_.Count("[TaskGetServertime] Run");
    clock_.Advance(wait);
    jobs_.Update(16);
    EXPECT_EQ(log_.Count("[TaskGetServertime] Run"), runs) << wait;
    clock_.Advance(1);
    jobs_.Update(16);
    EXPECT_EQ(log_.Count("[TaskGetServertime] Run"), runs + 1) << wait;
  }
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.code, -21);
  EXPECT_EQ(task->GetState(), OnlineTask::kFailed);
  EXPECT_TRUE(log_.Contains("[OnlineTask] 'hbr:GetServerTime', state: `failed`, resultCode: -21"));
  EXPECT_EQ(jobs_.QueueCount(), 0u);
  jobs_.Update(16);
  EXPECT_EQ(outcome.calls, 1);
  client.reset();
  Nyra::DispatchPendingCallbacks();
}

TEST_F(OnlineJobMgrTest, ForbiddenAndConflictAreFinal) {
  for (const std::int32_t code : {403, 409}) {
    log_.Clear();
    auto task = std::make_shared<ScriptedTask>("Final");
    Outcome outcome;
    jobs_.AddTask(QueueOf({task}, outcome));
    jobs_.Update(16);
    ASSERT_EQ(task->requests.size(), 1u);
    Complete(task->requests[0], code);
    EXPECT_EQ(task->GetState(), OnlineTask::kFailed) << code;
    EXPECT_EQ(task->finishedCalls, 1);
    EXPECT_TRUE(log_.Contains("[OnlineTask] is need to retry: 'false', retry count: 0, max retry count: 3 "));
    EXPECT_EQ(outcome.calls, 0);  // the queue acts at its next update
    jobs_.Update(16);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.code, code);
    EXPECT_EQ(task->executions, 1);
  }
}

TEST_F(OnlineJobMgrTest, ARetryableFailureKeepsTheTaskStartedWithoutItsEnd) {
  auto task = std::make_shared<ScriptedTask>("Flaky");
  Outcome outcome;
  jobs_.AddTask(QueueOf({task}, outcome));
  jobs_.Update(16);
  Complete(task->requests[0], 500);
  EXPECT_EQ(task->GetState(), OnlineTask::kStarted);
  EXPECT_EQ(task->finishedCalls, 0);
  EXPECT_FALSE(log_.Contains("state: `failed`"));
  clock_.Advance(2001);
  jobs_.Update(16);
  ASSERT_EQ(task->requests.size(), 2u);
  // The first attempt's request is no longer the task's: a late answer to it changes nothing.
  Complete(task->requests[0], 0);
  EXPECT_EQ(task->GetState(), OnlineTask::kStarted);
  Complete(task->requests[1], 0);
  EXPECT_EQ(task->GetState(), OnlineTask::kDone);
  EXPECT_EQ(task->Backoff().attempt, 0);  // a success resets the back-off
  jobs_.Update(16);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.code, 0);
}

TEST_F(OnlineJobMgrTest, TasksOfAQueueRunOneAfterTheOtherAndAFailureStopsTheRest) {
  auto first = std::make_shared<ScriptedTask>("First", std::vector<std::int32_t>{0});
  auto second = std::make_shared<ScriptedTask>("Second", std::vector<std::int32_t>{403});
  auto third = std::make_shared<ScriptedTask>("Third", std::vector<std::int32_t>{0});
  Outcome outcome;
  jobs_.AddTask(QueueOf({first, second, third}, outcome));
  jobs_.Update(16);
  EXPECT_EQ(first->executions, 1);
  EXPECT_EQ(second->executions, 0);  // the next task starts at the next update
  jobs_.Update(16);
  EXPECT_EQ(second->executions, 1);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.code, 403);
  jobs_.Update(16);
  EXPECT_EQ(third->executions, 0);
  EXPECT_EQ(third->GetState(), OnlineTask::kIdle);

  // Queues run side by side; an empty queue ends at its first update with (true, 0).
  Outcome empty, single;
  auto last = std::make_shared<ScriptedTask>("Last", std::vector<std::int32_t>{0});
  jobs_.AddTask(QueueOf({}, empty));
  jobs_.AddTask(QueueOf({last}, single));
  jobs_.Update(16);
  EXPECT_EQ(empty.calls, 1);
  EXPECT_TRUE(empty.success);
  EXPECT_EQ(empty.code, 0);
  EXPECT_EQ(single.calls, 1);
  EXPECT_TRUE(single.success);
  EXPECT_EQ(jobs_.QueueCount(), 0u);
}

TEST_F(OnlineJobMgrTest, ALateCompletionOfADroppedQueueReachesNobody) {
  std::vector<NyraRequest> kept;
  {
    OnlineJobMgr local;
    auto task = std::make_shared<ScriptedTask>("Dropped");
    Outcome outcome;
    local.AddTask(QueueOf({task}, outcome));
    local.Update(16);
    kept = task->requests;
    ASSERT_EQ(kept.size(), 1u);
  }  // the manager and its queue go while the request is in flight
  Complete(kept[0], 0);
  Complete(kept[0], 500);
  SUCCEED();  // under the address sanitizer a use of the destroyed task fails the test
}

TEST_F(OnlineJobMgrTest, ACompletionThatQueuesAgainWaitsForTheNextUpdate) {
  Outcome second;
  auto queue = std::make_shared<OnlineTaskQueue>();
  queue->completion = [&](bool, std::int32_t) { jobs_.AddTask(QueueOf({}, second)); };
  jobs_.AddTask(queue);
  jobs_.Update(16);
  EXPECT_EQ(second.calls, 0);
  EXPECT_EQ(jobs_.QueueCount(), 1u);
  jobs_.Update(16);
  EXPECT_EQ(second.calls, 1);
}

TEST_F(OnlineJobMgrTest, AQueueThatEndsLeavesTheOthersInTheirOrderAndNewcomersBehindThem) {
  std::vector<std::string> ended;
  const auto named = [&ended](std::vector<std::shared_ptr<OnlineTask>> tasks, std::string name) {
    auto queue = std::make_shared<OnlineTaskQueue>();
    for (auto& task : tasks) queue->Enqueue(task);
    queue->completion = [&ended, name](bool, std::int32_t) { ended.push_back(name); };
    return queue;
  };
  auto first = std::make_shared<ScriptedTask>("First");
  auto third = std::make_shared<ScriptedTask>("Third");
  jobs_.AddTask(named({first}, "first"));
  auto second = named({}, "second");  // empty: it ends at its first update and hands over a fourth
  second->completion = [&](bool, std::int32_t) {
    ended.push_back("second");
    jobs_.AddTask(named({}, "fourth"));
  };
  jobs_.AddTask(second);
  jobs_.AddTask(named({third}, "third"));
  jobs_.Update(16);
  EXPECT_EQ(ended, std::vector<std::string>{"second"});
  EXPECT_EQ(jobs_.QueueCount(), 3u);
  ASSERT_EQ(first->requests.size(), 1u);
  ASSERT_EQ(third->requests.size(), 1u);
  // Answered in the other order: the queues still end in the order they were handed over.
  Complete(third->requests[0], 0);
  Complete(first->requests[0], 0);
  jobs_.Update(16);
  EXPECT_EQ(ended, (std::vector<std::string>{"second", "first", "third", "fourth"}));
  EXPECT_EQ(jobs_.QueueCount(), 0u);
}

TEST_F(OnlineJobMgrTest, AnEnabledTimeOutAsksForTheTimeoutActionAndCountsAgain) {
  int timeouts = 0;
  jobs_.timeoutAction = [&timeouts] { ++timeouts; };
  auto silent = std::make_shared<ScriptedTask>("Silent");
  Outcome outcome;
  auto queue = QueueOf({silent}, outcome);
  queue->timeoutEnabled = true;
  jobs_.AddTask(queue);
  EXPECT_EQ(queue->timeoutMs, 15000u);
  auto plain = std::make_shared<OnlineTaskQueue>();
  plain->Enqueue(std::make_shared<ScriptedTask>("Plain"));
  jobs_.AddTask(plain);
  EXPECT_EQ(plain->timeoutMs, 0xFFFFFFFFu);
  jobs_.Update(15000);
  EXPECT_EQ(timeouts, 0);
  jobs_.Update(1);
  EXPECT_EQ(timeouts, 1);
  EXPECT_EQ(queue->elapsedMs, 0u);
  EXPECT_FALSE(queue->finished);  // a time-out neither cancels nor ends the queue
}

TEST(OnlineTimersTest, TimerAndBackoff) {
  TestClock clock;
  struct Step {
    std::int64_t advance;
    bool due;
  };
  Timer timer(300000);
  EXPECT_TRUE(timer.IsExpired());  // a new timer is due at once
  timer.Start(false);
  for (const Step step : {Step{0, false}, Step{299999, false}, Step{1, true}}) {
    clock.Advance(step.advance);
    EXPECT_EQ(timer.IsExpired(), step.due) << step.advance;
  }
  timer.Start(true);
  clock.Advance(10'000'000);
  EXPECT_FALSE(timer.IsExpired());  // stopped: never due
  timer.Expire();
  EXPECT_FALSE(timer.IsExpired());
  timer.Start(false);
  timer.Expire();
  EXPECT_TRUE(timer.IsExpired());

  BackoffTimer backoff(2000, 5000);
  clock.Advance(100000);
  EXPECT_FALSE(backoff.IsExpired());  // not armed
  for (const std::int64_t delay : {2000, 4000, 5000, 5000}) {
    backoff.Arm(true);
    EXPECT_EQ(backoff.delay, delay);
    clock.Advance(delay);
    EXPECT_FALSE(backoff.IsExpired());
    clock.Advance(1);
    EXPECT_TRUE(backoff.IsExpired());
    ++backoff.attempt;
  }
  backoff.Reset();
  EXPECT_EQ(backoff.attempt, 0);
  EXPECT_EQ(backoff.delay, 2000);
  EXPECT_FALSE(backoff.IsExpired());
}

// Records the start-up events it sees.
struct FlagListener : EventListener {
  bool HandleEvent(EventRecord& event) override {
    if (event.type == EventFlags::kEventType) seen.emplace_back(event.position, event.success);
    return false;
  }
  std::vector<std::pair<std::int32_t, bool>> seen;
};

TEST(EventFlagsTest, OneEventPerArming) {
  EventDispatcher dispatcher;
  EventDispatcher::SetMain(&dispatcher);
  auto listener = std::make_shared<FlagListener>();
  dispatcher.AddListener(listener.get(), listener, 0);
  EventFlags flags;
  EXPECT_EQ(EventFlags::Instance(), &flags);
  flags.Notify(3, true);  // not armed: nothing
  flags.Arm(0);
  flags.Arm(8);
  flags.Arm(16);  // outside the flags: ignored
  flags.Notify(8, false);
  flags.Notify(8, true);
  flags.Notify(0, true);
  flags.Notify(16, true);
  EXPECT_EQ(listener->seen, (std::vector<std::pair<std::int32_t, bool>>{{8, false}, {0, true}}));
  EXPECT_FALSE(flags.IsArmed(0));
  EventDispatcher::SetMain(nullptr);
}

}  // namespace
