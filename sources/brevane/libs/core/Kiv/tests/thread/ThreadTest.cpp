/*
 * Checks that the thread wrapper joins properly, that sleeps last long enough, that integer slots
 * belong to one thread and one object, and that the recursive mutex counts its depth. Callbacks
 * get their data through a void pointer to locals, so each test joins before those locals go away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "core/RecursiveMutex.h"
#include "thread/Thread.h"

TEST(Thread, JoinWaitsForCallback) {
  std::atomic<bool> release{false};
  std::atomic<int> ran{0};
  struct Ctx {
    std::atomic<bool>* release;
    std::atomic<int>* ran;
  } ctx{&release, &ran};
  kiv::Thread t;
  t.Start(
      [](void* p) {
        auto* c = static_cast<Ctx*>(p);
        while (!c->release->load()) kiv::thread::Sleep(0);
        c->ran->fetch_add(1);
      },
      &ctx);
  // Cannot fail by timing, because the callback loops until release is set below.
  EXPECT_FALSE(t.IsFinished());
  release = true;
  t.Join();
  EXPECT_TRUE(t.IsFinished());
  EXPECT_EQ(ran.load(), 1);
  t.Join();  // a second join returns at once
}

TEST(Thread, JoinAfterFinishReturns) {
  std::atomic<int> ran{0};
  kiv::Thread t;
  t.Start([](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &ran);
  while (!t.IsFinished()) kiv::thread::Sleep(1);
  t.Join();
  EXPECT_EQ(ran.load(), 1);
}

TEST(Thread, SleepDurations) {
  for (std::uint32_t ms : {0u, 1u, 3u}) {
    const auto start = std::chrono::steady_clock::now();
    kiv::thread::Sleep(ms);
    const auto took = std::chrono::steady_clock::now() - start;
    // Just the lower bound is checked, since the scheduler may wake the thread later.
    EXPECT_GE(took, std::chrono::milliseconds(ms)) << ms;
  }
}

TEST(Thread, LaneSlotIsPerThread) {
  kiv::thread::CurrentLane().Get() = 0;
  int seenBySecond = -1;
  kiv::Thread writer;
  writer.Start([](void*) { kiv::thread::CurrentLane().Get() = 3; }, nullptr);
  writer.Join();
  // Starts after the writer has ended, so a value left behind by that thread would show up as 3
  // instead of 0.
  kiv::Thread reader;
  reader.Start([](void* p) { *static_cast<int*>(p) = kiv::thread::CurrentLane().Get(); }, &seenBySecond);
  reader.Join();
  EXPECT_EQ(seenBySecond, 0);
  EXPECT_EQ(kiv::thread::CurrentLane().Get(), 0);
}

TEST(Thread, SlotsOfOneThreadStaySeparate) {
  // Two slots read in turn on one thread, and a slot made after another one went: each keeps its own
  // value and a new slot starts at its default.
  kiv::thread::ThreadLocalInt a(1), b(2);
  a.Get() = 10;
  EXPECT_EQ(b.Get(), 2);
  b.Get() = 20;
  EXPECT_EQ(a.Get(), 10);
  EXPECT_EQ(b.Get(), 20);
  // A later round may get the storage of the slot just destroyed; it must still read 7 and not the
  // earlier 70.
  for (int round = 0; round < 3; ++round) {
    auto made = std::make_unique<kiv::thread::ThreadLocalInt>(7);
    EXPECT_EQ(made->Get(), 7) << round;
    made->Get() = 70 + round;
    EXPECT_EQ(made->Get(), 70 + round);
  }
  EXPECT_EQ(a.Get(), 10);
}

TEST(Thread, RecursiveMutexCountsDepth) {
  kiv::RecursiveMutex m;
  m.lock();
  m.lock();
  EXPECT_EQ(m.Depth(), 2);
  m.unlock();
  m.unlock();
  EXPECT_EQ(m.Depth(), 0);
}
