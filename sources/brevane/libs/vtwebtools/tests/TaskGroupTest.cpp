/*
 * Runs labelled jobs through the task group, its worker pool and a single worker, and checks the
 * order in which they start. Tests push jobs, tick the group so that queued jobs are handed to
 * workers, and read the labels back from a journal. Since jobs run on worker threads while the
 * test looks on, one mutex guards both the list of labels and the flags that hold jobs back. The
 * first two numbers in the settings are the minimum and maximum count of workers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/PlatformConfig.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/TaskGroup.h"

namespace {

using vtwebtools::Job;
using vtwebtools::TaskGroup;
using vtwebtools::Worker;
using vtwebtools::WorkerPool;

// Jobs record their label when they start; a held job then waits until the test lets it go.
class Journal {
 public:
  // The job carries a plain pointer to its entry, so the entry and its journal must stay alive
  // until the job has returned. The journal pointer starts as null in the tests because MakeJob
  // fills it in.
  struct Entry {
    Journal* journal;
    std::string label;
    bool held = false;
  };

  Job MakeJob(Entry& entry) {
    entry.journal = this;
    Job job;
    // The lambda captures nothing; it reaches the journal through the entry passed as its
    // argument.
    job.function = [](void*, void* argument) {
      auto& e = *static_cast<Entry*>(argument);
      std::unique_lock<std::mutex> lock(e.journal->mutex_);
      // Recorded before the wait, so a held job already counts as started.
      e.journal->started_.push_back(e.label);
      e.journal->changed_.notify_all();
      // Waiting releases the mutex, so other jobs can still record themselves and Let can get in.
      // One condition variable serves all entries: a job woken by another entry's release finds
      // its own flag still set and sleeps again. A job that is not held passes straight through.
      e.journal->changed_.wait(lock, [&e] { return !e.held; });
    };
    job.argument = &entry;
    return job;
  }
  void Let(Entry& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Changed under the mutex that the waiting job tests it with, so a release cannot slip in
    // between that test and the sleep.
    entry.held = false;
    changed_.notify_all();
  }
  // Returns a copy, so the caller can compare it while jobs go on adding labels.
  std::vector<std::string> Started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }
  std::size_t Count() { return Started().size(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
};

// Ticks the group (no time passes) until the condition holds. The bound only keeps a broken build
// from hanging; no expectation depends on time.
template <class Condition>
bool TickUntil(TaskGroup& group, Condition done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Tested before the first tick, so a condition that already holds causes no Update.
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    group.Update(0);
    std::this_thread::yield();
  }
  return true;
}

TEST(TaskGroup, PrioritiesRunHighestFirstInPushOrder) {
  TaskGroup group;
  // With at most one worker the jobs cannot overlap, so the order of starting is the order in
  // which the queue gives them out.
  ASSERT_EQ(group.SetSettings({0, 1, 2, 0, 1000}), vtwebtools::kSuccess);
  Journal journal;
  Journal::Entry entries[] = {{nullptr, "p1"}, {nullptr, "p5a"}, {nullptr, "p5b"}, {nullptr, "p3"}};
  const std::int32_t priorities[] = {1, 5, 5, 3};
  for (int i = 0; i < 4; ++i) {
    std::uint64_t id = 0;
    ASSERT_EQ(group.PushJob(&id, journal.MakeJob(entries[i]), priorities[i]), vtwebtools::kSuccess);
    EXPECT_EQ(id, static_cast<std::uint64_t>(i + 1));
  }
  // Ticking begins only after all four pushes, so the first choice already sees the whole queue.
  ASSERT_TRUE(TickUntil(group, [&] { return journal.Count() == 4; }));
  EXPECT_EQ(journal.Started(), (std::vector<std::string>{"p5a", "p5b", "p3", "p1"}));
}

TEST(TaskGroup, FullPoolKeepsQueuedJobsInOrderUntilAWorkerIsFree) {
  TaskGroup group;
  ASSERT_EQ(group.SetSettings({0, 2, 2, 0, 1000}), vtwebtools::kSuccess);
  Journal journal;
  Journal::Entry blockers[] = {{nullptr, "block1", true}, {nullptr, "block2", true}};
  Journal::Entry waiting[] = {{nullptr, "x"}, {nullptr, "y"}, {nullptr, "z"}};
  std::uint64_t id = 0;
  for (auto& b : blockers) ASSERT_EQ(group.PushJob(&id, journal.MakeJob(b), 0), vtwebtools::kSuccess);
  // Both workers must be occupied before the next jobs are pushed, or one of those could find a
  // free worker.
  ASSERT_TRUE(TickUntil(group, [&] { return journal.Count() == 2; }));

  std::uint64_t ids[3] = {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(group.PushJob(&ids[i], journal.MakeJob(waiting[i]), 0), vtwebtools::kSuccess);
  // Ticks with time passing must neither add a worker beyond the maximum of 2 nor lose a queued
  // job.
  for (int tick = 0; tick < 50; ++tick) group.Update(10);
  EXPECT_EQ(journal.Count(), 2u);
  EXPECT_EQ(group.CountLiveWorkers(), 2u);
  for (std::uint64_t queued : ids) EXPECT_TRUE(group.IsJobQueued(queued));

  // One worker comes free: the queued jobs run on it one after the other, in their order.
  journal.Let(blockers[0]);
  ASSERT_TRUE(TickUntil(group, [&] { return journal.Count() == 5; }));
  // The two blockers start on two workers at once, in either order; the queued jobs follow in
  // their own order.
  std::vector<std::string> started = journal.Started();
  ASSERT_EQ(started.size(), 5u);
  std::sort(started.begin(), started.begin() + 2);
  EXPECT_EQ(started, (std::vector<std::string>{"block1", "block2", "x", "y", "z"}));
  // The second blocker is still waiting inside its job, and its worker cannot finish until it is
  // let go.
  journal.Let(blockers[1]);
}

TEST(TaskGroup, NewSettingsDropQueuedJobsAndEmptySettingsAreRefused) {
  TaskGroup group;
  ASSERT_EQ(group.SetSettings({0, 1, 2, 0, 1000}), vtwebtools::kSuccess);
  Journal journal;
  Journal::Entry entries[] = {{nullptr, "a"}, {nullptr, "b"}, {nullptr, "after"}};
  std::uint64_t a = 0, b = 0;
  // No tick comes between these pushes and the new settings, so both jobs are certain to be still
  // queued.
  ASSERT_EQ(group.PushJob(&a, journal.MakeJob(entries[0]), 0), vtwebtools::kSuccess);
  ASSERT_EQ(group.PushJob(&b, journal.MakeJob(entries[1]), 0), vtwebtools::kSuccess);

  // Both worker counts 0: refused, nothing changes.
  EXPECT_EQ(group.SetSettings({0, 0, 2, 0, 1000}), vtwebtools::kErrorBadSettings);
  EXPECT_TRUE(group.IsJobQueued(a));
  EXPECT_TRUE(group.IsJobQueued(b));

  // The same values as before still count as new settings and empty the queue.
  ASSERT_EQ(group.SetSettings({0, 1, 2, 0, 1000}), vtwebtools::kSuccess);
  EXPECT_FALSE(group.IsJobQueued(a));
  EXPECT_FALSE(group.IsJobQueued(b));
  EXPECT_FALSE(group.RemoveJob(a));
  // Ids start again at 1; only the job pushed afterwards ever runs.
  std::uint64_t after = 0;
  ASSERT_EQ(group.PushJob(&after, journal.MakeJob(entries[2]), 0), vtwebtools::kSuccess);
  EXPECT_EQ(after, 1u);
  ASSERT_TRUE(TickUntil(group, [&] { return journal.Count() == 1; }));
  // Extra ticks give a wrongly kept job the chance to run and show up in the journal.
  for (int tick = 0; tick < 20; ++tick) group.Update(10);
  EXPECT_EQ(journal.Started(), (std::vector<std::string>{"after"}));
}

TEST(TaskGroup, WithoutConfiguredWorkersNothingIsQueuedOrRun) {
  TaskGroup group;
  ASSERT_EQ(group.SetSettings({1, 2, 2, 0, 1000}), vtwebtools::kSuccess);
  Journal journal;
  Journal::Entry entry{nullptr, "a"};
  // The id is the caller's only handle on the job, so a null place for it is refused.
  EXPECT_EQ(group.PushJob(nullptr, journal.MakeJob(entry), 0), vtwebtools::kErrorInvalidArgument);
  std::uint64_t id = 0;
  ASSERT_EQ(group.PushJob(&id, journal.MakeJob(entry), 0), vtwebtools::kSuccess);
  EXPECT_TRUE(group.IsJobQueued(id));
  // The minimum starts with the settings; its loop runs soon after (no tick is needed for that).
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (group.CountLiveWorkers() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  EXPECT_EQ(group.CountLiveWorkers(), 1u);

  // Shutdown ends the workers and drops the queue. The job never ran because no tick handed it
  // over while a worker was alive.
  group.Shutdown();
  EXPECT_EQ(group.CountLiveWorkers(), 0u);
  EXPECT_FALSE(group.IsJobQueued(id));
  EXPECT_EQ(group.PushJob(&id, journal.MakeJob(entry), 0), vtwebtools::kErrorNoWorkers);
  EXPECT_EQ(group.Update(10), vtwebtools::kErrorNoWorkers);
  EXPECT_EQ(journal.Count(), 0u);
}

TEST(WorkerPool, WorkerThatCannotStartIsNotAdded) {
  WorkerPool pool;
  // A minimum of 0 starts no worker here, so the sizes below count only what AddWorker adds.
  ASSERT_EQ(pool.ApplySettings({0, 3, 2, 0, 1000}), vtwebtools::kSuccess);
  // A stack larger than the address space: the system refuses the thread.
  std::size_t& stack = kiv::PlatformConfig::Instance().onlineThreadStackSize;
  const std::size_t previous = stack;
  stack = std::size_t{1} << 60;
  const std::int32_t refused = pool.AddWorker();
  // Restored before any expectation, because the setting is shared by the whole process and the
  // next AddWorker needs the usual stack.
  stack = previous;
  EXPECT_EQ(refused, vtwebtools::kErrorNoWorkers);
  EXPECT_EQ(pool.Size(), 0u);
  EXPECT_EQ(pool.AddWorker(), vtwebtools::kSuccess);
  EXPECT_EQ(pool.Size(), 1u);
}

// The number in a name is the pool size before the worker joins: with a minimum of 2 the names end
// in 0 and 1. After the pool is rebuilt with one worker, the next one added is 1 again.
TEST(WorkerPool, WorkersAreNumberedByThePoolSizeWhenAdded) {
  WorkerPool pool;
  ASSERT_EQ(pool.ApplySettings({2, 3, 2, 0, 1000}), vtwebtools::kSuccess);
  ASSERT_EQ(pool.Size(), 2u);
  EXPECT_STREQ(pool.WorkerAt(0).Name(), "Worker Job[0]");
  EXPECT_STREQ(pool.WorkerAt(1).Name(), "Worker Job[1]");
  // New settings replace the workers; the numbering starts over.
  ASSERT_EQ(pool.ApplySettings({1, 3, 2, 0, 1000}), vtwebtools::kSuccess);
  ASSERT_EQ(pool.AddWorker(), vtwebtools::kSuccess);
  EXPECT_STREQ(pool.WorkerAt(0).Name(), "Worker Job[0]");
  EXPECT_STREQ(pool.WorkerAt(1).Name(), "Worker Job[1]");
}

TEST(Worker, TakesJobsOnlyWhileIdle) {
  Journal journal;
  Journal::Entry held{nullptr, "held", true};
  Worker worker("Worker Job[0]");
  EXPECT_EQ(worker.Dispatch(journal.MakeJob(held)), vtwebtools::kErrorWrongState) << "no loop yet";
  ASSERT_TRUE(worker.Start(2));
  // Start may return before the loop is ready for work, and until it is idle a job would be
  // refused.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (worker.GetState() != Worker::kStateIdle && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_EQ(worker.GetState(), Worker::kStateIdle);
  // An empty job is accepted without making the worker busy, so the next Dispatch needs no wait.
  EXPECT_EQ(worker.Dispatch(Job{}), vtwebtools::kSuccess);  // nothing to run
  EXPECT_EQ(worker.GetState(), Worker::kStateIdle);
  ASSERT_EQ(worker.Dispatch(journal.MakeJob(held)), vtwebtools::kSuccess);
  // The job is held, so the worker cannot have gone back to idle before this check.
  EXPECT_EQ(worker.GetState(), Worker::kStateBusy);
  while (journal.Count() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  // Has to come before Stop, which waits for the running job and would otherwise wait for ever.
  journal.Let(held);
  worker.Stop();  // waits for the running job
  EXPECT_EQ(worker.GetState(), Worker::kStateStopped);
  EXPECT_EQ(journal.Started(), std::vector<std::string>{"held"});
}

}  // namespace
