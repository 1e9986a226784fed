#include "thread/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testkit/LogCapture.h"

namespace {

// A queue on a clock the test moves; the test's thread is its main thread.
struct DrivenQueue {
  std::atomic<std::int64_t> now{5'000'000};
  kiv::MainThreadQueue queue{[this] { return now.load(); }};
  DrivenQueue() { queue.SetMainThread(std::this_thread::get_id()); }
};

TEST(MainThreadQueueConcurrency, PostsFromEightThreadsRunInEachPostersOrderAtTheNextDrain) {
  DrivenQueue q;
  constexpr int kThreads = 8;
  constexpr int kPosts = 500;
  std::vector<std::vector<int>> seen(kThreads);  // touched only by the draining thread
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&q, &seen, t] {
      for (int i = 0; i < kPosts; ++i) q.queue.Post([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  // Drains while the posters run; whatever is left runs at the drain after they end.
  std::size_t ran = 0;
  for (int round = 0; round < 50; ++round) ran += q.queue.Drain();
  for (std::thread& p : posters) p.join();
  ran += q.queue.Drain();
  EXPECT_EQ(ran, std::size_t{kThreads * kPosts});
  EXPECT_EQ(q.queue.Pending(), 0u);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), std::size_t{kPosts}) << t;
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST(MainThreadQueueConcurrency, ADelayedPostRunsOnceTheDrivenClockPassesIt) {
  DrivenQueue q;
  std::atomic<int> runs{0};
  std::vector<int> order;
  std::thread poster([&] {
    q.queue.PostAfter(1'000'000, [&] {
      runs.fetch_add(1);
      order.push_back(2);
    });
    q.queue.Post([&order] { order.push_back(1); });
  });
  poster.join();
  EXPECT_EQ(q.queue.Drain(), 1u);  // only the plain post is due
  EXPECT_EQ(runs.load(), 0);
  q.now += 999'999;
  EXPECT_EQ(q.queue.Drain(), 0u);
  EXPECT_EQ(runs.load(), 0);
  q.now += 1;
  EXPECT_EQ(q.queue.Drain(), 1u);
  EXPECT_EQ(q.queue.Drain(), 0u);
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MainThreadQueue, APostOnTheMainThreadRunsAtOnceAndADelayedOneWaits) {
  DrivenQueue q;
  int ran = 0;
  q.queue.Post([&ran] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(q.queue.Pending(), 0u);
  q.queue.PostAfter(10, [&ran] { ran += 10; });
  EXPECT_EQ(ran, 1);
  q.now += 10;
  q.queue.Drain();
  EXPECT_EQ(ran, 11);
  // The process-wide queue's main thread is the process's first one, which runs the tests.
  EXPECT_TRUE(kiv::MainThreadQueue::Instance().IsMainThread());
  bool other = true;
  std::thread([&other] { other = kiv::MainThreadQueue::Instance().IsMainThread(); }).join();
  EXPECT_FALSE(other);
}

TEST(MainThreadQueue, ATaskPostedByADrainedTaskWaitsForTheNextDrainUnlessOnTheMainThread) {
  DrivenQueue q;
  std::vector<int> order;
  std::thread([&] {
    q.queue.Post([&] {
      order.push_back(1);
      q.queue.Post([&order] { order.push_back(2); });          // on the main thread: at once
      q.queue.PostAfter(0, [&order] { order.push_back(3); });  // queued: next drain
    });
  }).join();
  EXPECT_EQ(q.queue.Drain(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(q.queue.Drain(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadQueueConcurrency, AWaitedPostReturnsAfterItsBoundWhenTheMainThreadIsBusy) {
  DrivenQueue q;
  testkit::LogCapture log;
  std::atomic<bool> ran{false};
  bool answered = true;
  // Nobody drains: the main thread is busy (it may itself be waiting for this caller).
  std::thread caller([&] { answered = q.queue.PostAndWait([&ran] { ran = true; }, 30); });
  caller.join();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(ran.load());
  EXPECT_TRUE(log.Contains("did not run a waited-for task"));
  // The task still runs at the next drain.
  EXPECT_EQ(q.queue.Drain(), 1u);
  EXPECT_TRUE(ran.load());

  // A draining main thread answers the wait.
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    answered = q.queue.PostAndWait([] {}, 60'000);
    done = true;
  });
  while (!done.load()) {
    q.queue.Drain();
    std::this_thread::yield();
  }
  waiter.join();
  EXPECT_TRUE(answered);
}

TEST(MainThreadQueue, ClearDropsWaitingTasks) {
  DrivenQueue q;
  int ran = 0;
  std::thread([&] {
    q.queue.Post([&ran] { ++ran; });
    q.queue.PostAfter(5, [&ran] { ++ran; });
  }).join();
  EXPECT_EQ(q.queue.Pending(), 2u);
  q.queue.Clear();
  q.now += 10;
  EXPECT_EQ(q.queue.Drain(), 0u);
  EXPECT_EQ(ran, 0);
}

}  // namespace
