#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

#include "core/PlatformConfig.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/Thread.h"

namespace {

using vtwebtools::Condition;
using vtwebtools::Mutex;
using vtwebtools::Thread;

TEST(Thread, NullEntryStartsEndsAndReadsIdleAgain) {
  Thread thread(nullptr, nullptr, nullptr, "null entry");
  EXPECT_EQ(thread.GetState(), Thread::kStateIdle);
  thread.Start(2);
  EXPECT_NE(thread.GetState(), Thread::kStateStartFailed);
  thread.Join();
  EXPECT_EQ(thread.GetState(), Thread::kStateIdle);
  EXPECT_STREQ(thread.Name(), "null entry");
}

TEST(Thread, JoinWaitsOnceAndOnlyForStartedThreads) {
  Thread never(nullptr, nullptr, nullptr, nullptr);
  never.Join();  // returns at once
  EXPECT_EQ(never.Name(), nullptr);

  struct Run {
    Mutex mutex;
    Condition wake{mutex};
    bool go = false;
    std::atomic<int> runs{0};
  } run;
  int increment = 1;
  Thread thread(
      [](void* user, void* argument) {
        auto& r = *static_cast<Run*>(user);
        r.mutex.Lock();
        while (!r.go) r.wake.Wait(r.mutex);
        r.mutex.Unlock();
        r.runs += *static_cast<int*>(argument);
      },
      &run, &increment, "worker");
  thread.Start(1);
  EXPECT_EQ(thread.GetState(), Thread::kStateRunning);
  run.mutex.Lock();
  run.go = true;
  run.wake.NotifyOne();
  run.mutex.Unlock();
  thread.Join();
  EXPECT_EQ(run.runs.load(), 1);
  EXPECT_EQ(thread.GetState(), Thread::kStateIdle);
  thread.Join();  // a second Join returns at once
  // A joined thread can be started again.
  thread.Start(2);
  thread.Join();
  EXPECT_EQ(run.runs.load(), 2);
}

// An entry that destroys its own Thread: the body must not touch the freed object once the entry
// returns (AddressSanitizer reports any such write). The thread's thread_local destructor runs
// after its body has returned, so the test waits for that.
TEST(Thread, EntryMayDestroyItsOwnThread) {
  struct Self {
    std::unique_ptr<Thread> thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    std::shared_ptr<std::promise<void>> ended = std::make_shared<std::promise<void>>();
  } self;
  struct EndSignal {
    std::shared_ptr<std::promise<void>> ended;
    ~EndSignal() { ended->set_value(); }
  };
  std::future<void> ended = self.ended->get_future();
  self.thread = std::make_unique<Thread>(
      [](void* user, void*) {
        auto& s = *static_cast<Self*>(user);
        {
          std::unique_lock<std::mutex> lock(s.mutex);
          s.changed.wait(lock, [&s] { return s.started; });
        }
        s.thread.reset();  // joins itself, which detaches, then frees the object
        thread_local EndSignal signal{s.ended};
      },
      &self, nullptr, "self");
  self.thread->Start(2);
  {
    std::lock_guard<std::mutex> lock(self.mutex);
    self.started = true;
  }
  self.changed.notify_all();
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(self.thread, nullptr);
}

TEST(Thread, RunsOnTheConfiguredStack) {
  std::size_t& stack = kiv::PlatformConfig::Instance().onlineThreadStackSize;
  const std::size_t previous = stack;
  stack = 512 * 1024;
  std::size_t seen = 0;
  Thread thread(
      [](void* user, void*) {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, static_cast<std::size_t*>(user));
        pthread_attr_destroy(&attributes);
      },
      &seen, nullptr, nullptr);
  thread.Start(2);
  thread.Join();
  stack = previous;
  // At least what was asked (a sanitizer may add its own room), well below the system's default.
  EXPECT_GE(seen, 512u * 1024u);
  EXPECT_LT(seen, 4u * 1024u * 1024u);
}

TEST(Thread, PriorityClassesUseThePlatformRange) {
  const struct {
    int priorityClass, minimum, current, maximum, expected;
  } cases[] = {
      {0, 1, 50, 99, 1},  {1, 1, 50, 99, 25}, {2, 1, 50, 99, 50},  {3, 1, 50, 99, 74},
      {4, 1, 50, 99, 99}, {7, 1, 50, 99, 50}, {-1, 1, 50, 99, 50}, {1, -20, -3, 19, -12},  // halves round down
      {4, 0, 0, 0, 0},  // SCHED_OTHER: nothing changes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vtwebtools::PriorityForClass(c.priorityClass, c.minimum, c.current, c.maximum), c.expected)
        << c.priorityClass << " in " << c.minimum << ".." << c.maximum;
  }
  // Every class starts on the platform; under SCHED_OTHER the priority stays where it was.
  for (int priorityClass = 0; priorityClass <= 5; ++priorityClass) {
    Thread thread(nullptr, nullptr, nullptr, nullptr);
    thread.Start(priorityClass);
    EXPECT_NE(thread.GetState(), Thread::kStateStartFailed);
  }
}

// A ping-pong between two threads over one Mutex and two Conditions: a lost wake-up would leave
// both waiting for ever (and the test would time out).
TEST(ThreadConcurrency, NotifyAndWaitLoseNoWakeUp) {
  constexpr int kRounds = 20000;
  struct Table {
    Mutex mutex;
    Condition ping{mutex};
    Condition pong{mutex};
    int turn = 0;  // even: the main thread's move, odd: the worker's
  } table;
  Thread worker(
      [](void* user, void*) {
        auto& t = *static_cast<Table*>(user);
        for (int i = 0; i < kRounds; ++i) {
          t.mutex.Lock();
          while (t.turn % 2 == 0) t.ping.Wait(t.mutex);
          ++t.turn;
          t.pong.NotifyOne();
          t.mutex.Unlock();
        }
      },
      &table, nullptr, "pong");
  worker.Start(2);
  for (int i = 0; i < kRounds; ++i) {
    table.mutex.Lock();
    ++table.turn;
    table.ping.NotifyOne();
    while (table.turn % 2 == 1) table.pong.Wait(table.mutex);
    table.mutex.Unlock();
  }
  worker.Join();
  EXPECT_EQ(table.turn, 2 * kRounds);
}

// Several threads count under one Mutex; the total shows that no increment was lost.
TEST(ThreadConcurrency, MutexSerialisesWriters) {
  struct Counter {
    Mutex mutex;
    long value = 0;
  } counter;
  const auto body = [](void* user, void*) {
    auto& c = *static_cast<Counter*>(user);
    for (int i = 0; i < 10000; ++i) {
      c.mutex.Lock();
      ++c.value;
      c.mutex.Unlock();
    }
  };
  Thread a(body, &counter, nullptr, "a"), b(body, &counter, nullptr, "b"), c(body, &counter, nullptr, "c");
  a.Start(1);
  b.Start(2);
  c.Start(3);
  a.Join();
  b.Join();
  c.Join();
  EXPECT_EQ(counter.value, 30000);
}

}  // namespace
