// The worker pool: order and width of the work, refusal after closing, and what closing runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Legal/AsyncManager.h"

namespace {

using Legal::AsyncManager;

TEST(LegalPool, TenJobsOnThreeWorkersStartInQueueOrderAtMostThreeAtOnce) {
  // Each job records its start and then waits for a permit; the test hands out permits one by one.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> started;
  int permits = 0;
  int finished = 0;
  const auto waitFor = [&](std::unique_lock<std::mutex>& hold, std::size_t count) {
    return changed.wait_for(hold, std::chrono::seconds(10), [&] { return started.size() >= count; });
  };
  AsyncManager pool(3);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(pool.Enqueue([&, i](bool closing) {
      EXPECT_FALSE(closing);
      std::unique_lock<std::mutex> hold(lock);
      started.push_back(i);
      changed.notify_all();
      changed.wait(hold, [&] { return permits > 0; });
      --permits;
      ++finished;
    }),
              0);
  }
  {
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(waitFor(hold, 3));
    // A fourth job does not start while three are running.
    EXPECT_FALSE(changed.wait_for(hold, std::chrono::milliseconds(50), [&] { return started.size() > 3; }));
    std::vector<int> first(started);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));
  }
  for (int next = 3; next < 10; ++next) {
    std::unique_lock<std::mutex> hold(lock);
    ++permits;
    changed.notify_all();
    // One job ends, and the freed worker takes the next job in the queue.
    ASSERT_TRUE(waitFor(hold, static_cast<std::size_t>(next) + 1));
    EXPECT_EQ(started.back(), next);
    EXPECT_LE(static_cast<int>(started.size()) - finished, 3);
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    permits += 3;
    changed.notify_all();
  }
  pool.Close();
  EXPECT_EQ(finished, 10);
}

TEST(LegalPool, JobsQueuedBeforeCloseStillRunWithFalse) {
  std::promise<void> gate;
  const std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> ranFalse{0};
  std::atomic<int> ranTrue{0};
  AsyncManager pool(1);
  // The single worker is held by the first job while the rest queue up behind it.
  ASSERT_EQ(pool.Enqueue([opened](bool) { opened.wait(); }), 0);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(pool.Enqueue([&](bool closing) { ++(closing ? ranTrue : ranFalse); }), 0);
  }
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.set_value();
  });
  pool.Close();
  release.join();
  EXPECT_EQ(ranFalse.load(), 5);
  EXPECT_EQ(ranTrue.load(), 0);
}

TEST(LegalPool, EnqueueAfterCloseIsRefusedAndNeverRuns) {
  std::atomic<int> ran{0};
  AsyncManager pool(2);
  pool.Close();
  EXPECT_EQ(pool.Enqueue([&](bool) { ++ran; }), 1);
  pool.Close();  // a second close finds nothing to do
  EXPECT_EQ(pool.Enqueue([&](bool) { ++ran; }), 1);
  EXPECT_EQ(ran.load(), 0);
}

TEST(LegalPool, AZeroThreadPoolRunsItsJobsAtCloseWithTrueInOrder) {
  std::vector<int> order;
  AsyncManager pool(0);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(pool.Enqueue([&order, i](bool closing) {
      EXPECT_TRUE(closing);
      order.push_back(i);
    }),
              0);
  }
  EXPECT_TRUE(order.empty());
  pool.Close();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  pool.Close();
  EXPECT_EQ(order.size(), 4u);
}

// Jobs that queue further jobs, from workers and from the closing thread. Run under
// ThreadSanitizer by scripts/tsan.sh.
TEST(LegalPoolConcurrency, AJobEnqueuingWhileTheZeroThreadPoolClosesDoesNotDeadlock) {
  AsyncManager pool(0);
  std::atomic<int> answers{-1};
  std::atomic<bool> innerRan{false};
  ASSERT_EQ(pool.Enqueue([&](bool closing) {
    EXPECT_TRUE(closing);
    answers = pool.Enqueue([&](bool) { innerRan = true; });
  }),
            0);
  pool.Close();
  EXPECT_EQ(answers.load(), 1);
  EXPECT_FALSE(innerRan.load());
}

TEST(LegalPoolConcurrency, WorkersAndOutsideThreadsEnqueueAtOnce) {
  std::atomic<int> ranFalse{0};
  std::atomic<int> ranTrue{0};
  std::atomic<int> refused{0};
  {
    AsyncManager pool(3);
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
      producers.emplace_back([&] {
        for (int i = 0; i < 50; ++i) {
          const auto child = [&](bool closing) { ++(closing ? ranTrue : ranFalse); };
          const int code = pool.Enqueue([&, child](bool closing) {
            ++(closing ? ranTrue : ranFalse);
            // A job queues another; after the close it is refused.
            if (pool.Enqueue(child) != 0) ++refused;
          });
          if (code != 0) ++refused;
        }
      });
    }
    for (std::thread& producer : producers) producer.join();
    pool.Close();
  }
  // 200 outer jobs and one inner job for each: every one ran exactly once or was refused.
  EXPECT_EQ(ranFalse.load() + ranTrue.load() + refused.load(), 400);
  EXPECT_GE(ranFalse.load(), 200);
}

}  // namespace
