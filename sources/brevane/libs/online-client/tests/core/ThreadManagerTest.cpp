// The thread manager: families, slots per worker, priorities, cancellation and retries, driven
// by hand the way the client's worker loop drives it.
#include <gtest/gtest.h>

#include <climits>
#include <mutex>
#include <vector>

#include "ClientFixture.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"

namespace {

using online_test::ClientTest;
using online_test::Events;
using online_test::Gate;
using online_test::JobTask;
using online_test::UpdateUntil;

TEST(ThreadManagerFamilies, WorkerOfEachOperationCode) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {0, 0},     {499, 0},   {501, 0},   {502, 0},   {999, 0},   {1000, 1},    {1025, 1},  {1499, 1},
      {1500, 3},  {2001, 4},  {2501, 10}, {2999, 10}, {3001, 11}, {3501, 2},    {4001, 5},  {4501, 6},
      {5000, 8},  {5500, 7},  {6000, 9},  {6501, 12}, {7000, 13}, {7500, 14},   {8001, 15}, {8500, 16},
      {9001, 17}, {9499, 17}, {9500, 0},  {10000, 0}, {-1, 0},    {INT_MAX, 0},
  };
  for (const auto& [code, worker] : cases) EXPECT_EQ(ThreadManager::WorkerIndexForOpCode(code), worker) << code;
}

class ThreadManagerTest : public ClientTest {};

TEST_F(ThreadManagerTest, AWorkerRunsThreeJobsAtOnce) {
  Gate gates[4];
  Events started;
  Events delivered;
  for (Gate& gate : gates) {
    Manager().PushTask(JobTask(
        [&started, &gate] {
          started.Add();
          gate.Wait();
        },
        [&](std::int32_t op, const std::string&, std::int32_t error, void*) {
          EXPECT_EQ(op, NyraOpCodes::kJob);
          EXPECT_EQ(error, NyraResult::kNoOperation);  // a job has no result of its own
          delivered.Add();
        }));
  }
  ThreadManager::Worker& worker = Manager().GetWorker(0);
  // One job starts per update.
  for (int i = 0; i < 6; ++i) Manager().Update();
  started.WaitFor(3);
  EXPECT_EQ(worker.RunningCount(), 3);
  EXPECT_EQ(worker.QueuedOpCodes(), std::vector<std::int32_t>{10000});

  // Once one has ended and been reaped, the fourth starts.
  gates[0].Open();
  UpdateUntil([&] { return worker.QueuedOpCodes().empty(); });
  started.WaitFor(4);
  for (Gate& gate : gates) gate.Open();
  UpdateUntil([&] { return worker.RunningCount() == 0; });
  // Every job completed before its thread ended.
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(delivered.Count(), 4);
}

TEST_F(ThreadManagerTest, HigherPriorityStartsFirstAndTiesKeepTheirOrder) {
  std::mutex mutex;
  std::vector<std::int64_t> order;
  Events ran;
  std::vector<NyraRequest> requests(3);
  const std::int32_t priorities[] = {50, 80, 50};
  for (int i = 0; i < 3; ++i) {
    NyraRequest& request = requests[static_cast<std::size_t>(i)];
    request.State().opCode = NyraOpCodes::kChooseDataCenter;
    request.SetPriority(priorities[i]);
    // Delivered at once on the job thread, so each start is seen before the next update.
    request.SetCallback(
        [&](NyraRequest& r) {
          std::lock_guard<std::mutex> lock(mutex);
          order.push_back(r.GetId());
          ran.Add();
        },
        nullptr, true);
    Manager().PushRequest(request);
  }
  for (int i = 1; i <= 3; ++i) {
    Manager().Update();
    ran.WaitFor(i);
  }
  EXPECT_EQ(order, (std::vector<std::int64_t>{requests[1].GetId(), requests[0].GetId(), requests[2].GetId()}));
  UpdateUntil([&] { return Manager().GetWorker(17).RunningCount() == 0; });
  EXPECT_EQ(requests[0].State().error, 0);  // 9003 runs nothing and succeeds
}

TEST_F(ThreadManagerTest, CancelledQueuedRequestGetsNoThread) {
  NyraRequest cancelled;
  cancelled.State().opCode = NyraOpCodes::kDataCenterChanged;
  std::int32_t reported = 0;
  std::thread::id deliveredOn;
  cancelled.SetCallback(
      [&](NyraRequest& r) {
        reported = r.State().error;
        deliveredOn = std::this_thread::get_id();
      },
      nullptr, false);
  Manager().PushRequest(cancelled);
  cancelled.Cancel();
  NyraRequest next;
  next.State().opCode = NyraOpCodes::kDataCenterChanged;
  Manager().PushRequest(next);

  ThreadManager::Worker& worker = Manager().GetWorker(17);
  Manager().Update();
  // The cancelled one went without a thread and the next one started in the same update.
  EXPECT_EQ(worker.RunningCount(), 1);
  EXPECT_TRUE(worker.QueuedOpCodes().empty());
  EXPECT_EQ(cancelled.State().error, NyraResult::kCancelled);
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(reported, NyraResult::kCancelled);
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
  UpdateUntil([&] { return worker.RunningCount() == 0; });
  EXPECT_EQ(next.State().error, 0);
}

TEST_F(ThreadManagerTest, CancelQueuedTakesTasksAndRequestsOfOneCode) {
  std::vector<std::string> delivered;
  auto record = [&](std::int32_t op, const std::string&, std::int32_t error, void*) {
    delivered.push_back(std::to_string(op) + ":" + std::to_string(error));
  };
  auto task = [&](std::int32_t code) {
    auto t = std::make_unique<NyraTask>();
    t->opCode = code;
    t->callback = record;
    return t;
  };
  Manager().PushTask(task(1025));
  Manager().PushTask(task(1001));
  NyraRequest request;
  request.State().opCode = 1025;
  request.SetCallback([&](NyraRequest& r) { delivered.push_back("request:" + std::to_string(r.State().error)); },
                      nullptr, false);
  Manager().PushRequest(request);
  Manager().PushTask(task(1002));
  Manager().PushTask(task(1025));

  ThreadManager::Worker& worker = Manager().GetWorker(1);
  worker.CancelQueued(1025);
  EXPECT_EQ(worker.QueuedOpCodes(), (std::vector<std::int32_t>{1001, 1002}));
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(delivered, (std::vector<std::string>{"1025:606", "request:606", "1025:606"}));
  // The client's destruction cancels the rest, in queue order.
  nyra_.reset();
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(delivered, (std::vector<std::string>{"1025:606", "request:606", "1025:606", "1001:606", "1002:606"}));
}

TEST_F(ThreadManagerTest, AJobWhoseThreadCannotStartIsTriedAgain) {
  Events ran;
  Manager().PushTask(JobTask([&] { ran.Add(); }));
  ThreadManager::Worker& worker = Manager().GetWorker(0);
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::size_t stack = config.onlineThreadStackSize;
  config.onlineThreadStackSize = SIZE_MAX / 2;  // no system gives a thread such a stack
  Manager().Update();
  config.onlineThreadStackSize = stack;
  EXPECT_EQ(ran.Count(), 0);
  EXPECT_EQ(worker.RunningCount(), 1);  // the failed slot counts until it is reaped
  // The next update puts it back in the queue and starts it again.
  Manager().Update();
  ran.WaitFor(1);
  UpdateUntil([&] { return worker.RunningCount() == 0; });
  EXPECT_TRUE(worker.QueuedOpCodes().empty());
}

}  // namespace
