/*
 * Runs a job manager on real worker threads and checks what a poster can rely on: which lane
 * serves a channel, id order, repeated steps, cancelling, waiting and shutdown. Lane 0 runs its
 * jobs inside Post on the calling thread, while lanes 1 to 5 have worker threads. Probe jobs
 * record where and how often they ran, and gates hold a job inside Execute so that the manager can
 * be examined while a lane is known to be busy. A test with a gate must await the arrival before
 * it asserts and open the gate before it waits for the lane, or it would race or hang.
 */
#include "thread/Job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "../KivSystem/Fakes.h"
#include "KivSystem/System.h"

namespace {

using kiv::thread::FunctionJob;
using kiv::thread::Job;
using kiv::thread::JobManager;
using systest::Gate;

// A job that runs `steps` times (false until the last) and records where it ran.
class ProbeJob final : public Job {
 public:
  // The step count is compared after counting a run, so even 0 steps would give one run.
  explicit ProbeJob(int steps = 1, std::function<void()> onRun = {}) : steps_(steps), onRun_(std::move(onRun)) {}
  // The run is counted after the hook, so a hook that reads runs sees the number of earlier steps.
  // With steps 3 the results are false, false, true.
  bool Execute() override {
    lane = kiv::thread::CurrentLane().Get();
    thread = std::this_thread::get_id();
    if (onRun_) onRun_();
    return ++runs >= steps_;
  }
  // Counts Execute calls over the object's whole life, unlike DoneCount, which drops back when the
  // job is posted again.
  std::atomic<int> runs{0};
  // -1 means the job has not run yet; 0 would not do, since it is a real lane.
  std::atomic<int> lane{-1};
  // Not atomic: read it only after an inline Post or a Wait has ordered the read behind the run.
  std::thread::id thread;

 private:
  int steps_;
  std::function<void()> onRun_;
};

// A job that stops at the gate until the test opens it (arriving first, for the test to wait on).
std::shared_ptr<ProbeJob> GatedJob(Gate& gate) {
  // The gate is captured by reference, so the job must have passed it before the gate's scope
  // ends.
  return std::make_shared<ProbeJob>(1, [&gate] {
    // Arrive has to come before Pass. The tests open the gate after seeing the arrival, so the
    // other order would block both sides.
    gate.Arrive();
    gate.Pass();
  });
}

// Gives each test its own manager with started workers, so ids count from 1 again and no queue
// carries over.
class JobManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { jobs_.CreateWorkers(); }
  JobManager jobs_;
};

TEST_F(JobManagerTest, EveryChannelRunsOnItsLane) {
  EXPECT_EQ(JobManager::Instance(), &jobs_);
  // Indexed by channel, holding the lane: channels 0, 1 and 3 share inline lane 0, and channel 7
  // goes to lane 5.
  const std::uint32_t expectedLane[8] = {0, 0, 1, 0, 2, 3, 4, 5};
  for (std::uint32_t channel = 0; channel < 8; ++channel) {
    auto job = std::make_shared<ProbeJob>();
    const std::int32_t id = jobs_.Post(job, channel);
    if (expectedLane[channel] == 0) {
      // Inline: finished when Post returns, on this thread.
      EXPECT_EQ(job->DoneCount(), 1) << channel;
      EXPECT_EQ(job->thread, std::this_thread::get_id()) << channel;
      EXPECT_FALSE(jobs_.IsPending(id));
      EXPECT_FALSE(jobs_.IsChannelBusy(channel));
    } else {
      // Besides waiting for the end, this makes the worker's write to the plain thread field
      // visible here.
      jobs_.Wait(id);
      EXPECT_EQ(job->DoneCount(), 1) << channel;
      EXPECT_NE(job->thread, std::this_thread::get_id()) << channel;
    }
    EXPECT_EQ(job->lane.load(), static_cast<int>(expectedLane[channel])) << channel;
    EXPECT_EQ(job->runs.load(), 1);
  }
  // Workers set the lane in their own thread's slot, so the posting thread still reads 0 after all
  // eight posts.
  EXPECT_EQ(kiv::thread::CurrentLane().Get(), 0);
  for (std::uint32_t lane = 1; lane < 6; ++lane) EXPECT_TRUE(jobs_.GetWorker(lane)->IsRunning());
  // Lane 0 has a worker object but no running thread, because Post executes its jobs itself.
  EXPECT_FALSE(jobs_.GetWorker(0)->IsRunning());
}

// A refused post returns 0 and uses up no id: after the null job the first id is 1, and after
// channel 8, one past the last, the count goes on from 2 to 3.
TEST_F(JobManagerTest, IdsCountUpAcrossChannelsAndRejectNothingJobs) {
  EXPECT_EQ(jobs_.Post(nullptr, 2), 0);
  EXPECT_EQ(jobs_.Post(std::make_shared<ProbeJob>(), 1), 1);
  EXPECT_EQ(jobs_.Post(std::make_shared<ProbeJob>(), 4), 2);
  auto outside = std::make_shared<ProbeJob>();
  EXPECT_EQ(jobs_.Post(outside, 8), 0);
  EXPECT_EQ(jobs_.Post(std::make_shared<ProbeJob>(), 0), 3);
  jobs_.WaitChannel(4);
  EXPECT_EQ(outside->runs.load(), 0);
}

TEST_F(JobManagerTest, InlineJobRepeatsUntilFinished) {
  auto job = std::make_shared<ProbeJob>(3);
  jobs_.Post(job, 1);
  // Post itself repeats Execute until it returns true, giving three runs but one completion.
  EXPECT_EQ(job->runs.load(), 3);
  EXPECT_EQ(job->DoneCount(), 1);
  jobs_.WaitChannel(1);  // returns at once
}

TEST_F(JobManagerTest, UnfinishedJobRunsAgainBeforeTheNext) {
  std::mutex m;
  std::vector<std::string> order;
  auto note = [&](const char* what) {
    std::lock_guard<std::mutex> lock(m);
    order.push_back(what);
  };
  auto first = std::make_shared<ProbeJob>(3, [&] { note("first"); });
  auto second = std::make_shared<ProbeJob>(1, [&] { note("second"); });
  jobs_.Post(first, 4);
  const std::int32_t id2 = jobs_.Post(second, 4);
  // The lane works in posting order, so once the second job has ended the first has too, and order
  // can be read without the lock.
  jobs_.Wait(id2);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "first", "first", "second"}));
}

TEST_F(JobManagerTest, WorkerRunsOneAtATimeInPostingOrder) {
  std::vector<int> order;  // written only by the lane's worker
  std::atomic<int> inside{0};
  std::atomic<int> overlap{0};
  for (int i = 0; i < 300; ++i) {
    jobs_.Post(FunctionJob::Once([&, i] {
                 // fetch_add returns the count before the increment, so anything but 0 means
                 // another job of this lane is still inside.
                 if (inside.fetch_add(1) != 0) overlap.fetch_add(1);
                 order.push_back(i);
                 inside.fetch_sub(1);
               }),
               5);
  }
  // The vector has no lock; it may be read here because the channel's last job has ended.
  jobs_.WaitChannel(5);
  ASSERT_EQ(order.size(), 300u);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(overlap.load(), 0);
}

TEST_F(JobManagerTest, ChannelBusyUntilLastJobFinished) {
  Gate gate;
  auto blocker = GatedJob(gate);
  auto second = std::make_shared<ProbeJob>();
  const std::int32_t id1 = jobs_.Post(blocker, 4);
  const std::int32_t id2 = jobs_.Post(second, 4);
  // The arrival proves that the worker is inside the first job, so the second cannot have started
  // when the checks below run.
  gate.AwaitArrivals(1);
  EXPECT_TRUE(jobs_.IsChannelBusy(4));
  EXPECT_TRUE(jobs_.IsPending(id1));
  EXPECT_TRUE(jobs_.IsPending(id2));
  EXPECT_FALSE(jobs_.IsChannelBusy(5));  // another lane
  EXPECT_EQ(second->DoneCount(), 0);
  gate.Open();
  jobs_.WaitChannel(4);
  EXPECT_FALSE(jobs_.IsChannelBusy(4));
  EXPECT_FALSE(jobs_.IsPending(id2));
  EXPECT_EQ(blocker->DoneCount(), 1);
  EXPECT_EQ(second->DoneCount(), 1);
}

TEST_F(JobManagerTest, CancelTakesQueuedJobsOnly) {
  Gate gate;
  auto running = GatedJob(gate);
  auto queued = std::make_shared<ProbeJob>();
  auto after = std::make_shared<ProbeJob>();
  const std::int32_t runningId = jobs_.Post(running, 6);
  const std::int32_t queuedId = jobs_.Post(queued, 6);
  const std::int32_t afterId = jobs_.Post(after, 6);
  // Until the first job arrives at the gate it may still be queued, and then Cancel(runningId)
  // could remove it.
  gate.AwaitArrivals(1);
  jobs_.Cancel(queuedId);
  // A cancelled id stops being pending at once, although the lane is still held by the running
  // job.
  EXPECT_FALSE(jobs_.IsPending(queuedId));
  jobs_.Wait(queuedId);  // returns at once
  jobs_.Cancel(runningId);
  // Cancelling a job that has started changes nothing: it stays pending and counts as done at its
  // end.
  EXPECT_TRUE(jobs_.IsPending(runningId));
  // 0 is what a refused post returns, so passing it on must do no harm.
  jobs_.Cancel(0);
  gate.Open();
  jobs_.Wait(runningId);
  jobs_.Wait(afterId);
  EXPECT_EQ(running->DoneCount(), 1);
  EXPECT_EQ(after->DoneCount(), 1);
  EXPECT_EQ(queued->runs.load(), 0);
  EXPECT_EQ(queued->DoneCount(), 0);
}

TEST_F(JobManagerTest, WaitsWakeWhenTheirJobGoesNotOnATimer) {
  // Lane 4 (channel 6) is held by a running job; waiters block until the lane lets them go.
  Gate gate;
  auto running = GatedJob(gate);
  auto queued = std::make_shared<ProbeJob>();
  jobs_.Post(running, 6);
  const std::int32_t queuedId = jobs_.Post(queued, 6);
  gate.AwaitArrivals(1);
  // The waiter count shows when a thread has really entered its wait. Cancelling or opening
  // earlier could let Wait return without blocking, and the wake-up would go untested.
  kiv::thread::Worker& lane = *jobs_.GetWorker(4);
  // Cancelling the queued job releases its waiter while the lane is still busy.
  std::thread waiter([&] { jobs_.Wait(queuedId); });
  while (lane.WaiterCount() == 0) std::this_thread::yield();
  jobs_.Cancel(queuedId);
  waiter.join();
  // The lane is still busy, so it was the cancel that released the waiter and not the lane running
  // empty.
  EXPECT_TRUE(jobs_.IsChannelBusy(6));
  // The running job's end releases a channel waiter.
  std::thread channelWaiter([&] { jobs_.WaitChannel(6); });
  while (lane.WaiterCount() == 0) std::this_thread::yield();
  gate.Open();
  channelWaiter.join();
  EXPECT_EQ(running->DoneCount(), 1);
  EXPECT_EQ(queued->runs.load(), 0);
  EXPECT_EQ(lane.WaiterCount(), 0);
}

TEST_F(JobManagerTest, JobWaitersLeaveAtTheirJobsEndChannelWaitersAtTheLast) {
  // Lane 4 runs: a gated job, the waited job (gated too), then one more.
  Gate firstGate;
  Gate waitedGate;
  auto first = GatedJob(firstGate);
  auto waited = GatedJob(waitedGate);
  auto last = std::make_shared<ProbeJob>();
  jobs_.Post(first, 6);
  const std::int32_t waitedId = jobs_.Post(waited, 6);
  jobs_.Post(last, 6);
  firstGate.AwaitArrivals(1);
  kiv::thread::Worker& lane = *jobs_.GetWorker(4);
  // Counts the job waiters that have returned, so an early wake-up at the first job's end would
  // show as more than 0.
  std::atomic<int> released{0};
  std::vector<std::thread> jobWaiters;  // two threads wait for the same id
  for (int i = 0; i < 2; ++i) {
    jobWaiters.emplace_back([&] {
      jobs_.Wait(waitedId);
      // Checked on the waiting thread straight after Wait, which must not return before the
      // completion is counted.
      EXPECT_EQ(waited->DoneCount(), 1);
      released.fetch_add(1);
    });
  }
  std::thread channelWaiter([&] {
    jobs_.WaitChannel(6);
    // The channel waiter has to stay through the waited job's end as well, until the third job is
    // done.
    EXPECT_EQ(last->DoneCount(), 1);
  });
  while (lane.WaiterCount() < 3) std::this_thread::yield();
  firstGate.Open();
  waitedGate.AwaitArrivals(1);  // the first job ended: nobody may leave yet
  EXPECT_EQ(released.load(), 0);
  // Two job waiters and one channel waiter are all still blocked, since the waited job is stopped
  // at its own gate.
  EXPECT_EQ(lane.WaiterCount(), 3);
  waitedGate.Open();
  for (std::thread& waiter : jobWaiters) waiter.join();
  channelWaiter.join();
  EXPECT_EQ(lane.WaiterCount(), 0);
  EXPECT_FALSE(jobs_.IsChannelBusy(6));
}

TEST_F(JobManagerTest, RepostedJobStartsUnfinished) {
  auto job = std::make_shared<ProbeJob>();
  jobs_.Wait(jobs_.Post(job, 7));
  EXPECT_EQ(job->DoneCount(), 1);
  Gate gate;
  auto blocker = GatedJob(gate);
  jobs_.Post(blocker, 7);
  gate.AwaitArrivals(1);
  const std::int32_t id = jobs_.Post(job, 7);
  // Posting again resets the count from 1 to 0 immediately. The blocker keeps the job from
  // running, so the 0 can be observed.
  EXPECT_EQ(job->DoneCount(), 0);
  gate.Open();
  jobs_.Wait(id);
  EXPECT_EQ(job->DoneCount(), 1);
  // The run count is not reset by the second post: 1 + 1 = 2.
  EXPECT_EQ(job->runs.load(), 2);
  // Inline lanes too: the count drops and comes back to 1.
  jobs_.Post(job, 3);
  EXPECT_EQ(job->DoneCount(), 1);
}

TEST_F(JobManagerTest, WaitForNothingReturns) {
  jobs_.Wait(0);
  EXPECT_FALSE(jobs_.IsPending(0));
  const std::int32_t inlineId = jobs_.Post(std::make_shared<ProbeJob>(), 0);
  EXPECT_FALSE(jobs_.IsPending(inlineId));
  jobs_.Wait(inlineId);
  jobs_.WaitChannel(2);  // never started
  // A channel number outside the table reads as not busy instead of failing.
  EXPECT_FALSE(jobs_.IsChannelBusy(99));
}

TEST_F(JobManagerTest, LaneChannelTable) {
  // Bit n stands for channel n: lane 0 serves 0, 1 and 3, so 1 + 2 + 8 = 0x0B, and lane 5 serves
  // channel 7, so 0x80.
  const std::int32_t masks[6] = {0x0B, 0x04, 0x10, 0x20, 0x40, 0x80};
  for (std::uint32_t lane = 0; lane < 6; ++lane) {
    EXPECT_EQ(jobs_.LaneMask(lane), masks[lane]);
    for (std::uint32_t channel = 0; channel < 8; ++channel) {
      EXPECT_EQ(jobs_.LaneServesChannel(lane, channel), JobManager::kChannelLanes[channel] == lane);
    }
  }
  EXPECT_TRUE(jobs_.LaneServesChannel(0, 1));
  EXPECT_FALSE(jobs_.LaneServesChannel(0, 2));
  EXPECT_TRUE(jobs_.LaneServesChannel(1, 2));
  EXPECT_TRUE(jobs_.GetWorker(0)->IsGraphics());
  EXPECT_TRUE(jobs_.GetWorker(1)->IsGraphics());
  for (std::uint32_t lane = 2; lane < 6; ++lane) EXPECT_FALSE(jobs_.GetWorker(lane)->IsGraphics());
}

// A job whose destructor posts a follow-up to the same lane (as resource releases do).
class PostingOnDestruction final : public Job {
 public:
  // The manager is held by a raw pointer and used in the destructor, so it must outlive this job.
  PostingOnDestruction(JobManager* jobs, std::shared_ptr<ProbeJob> followUp)
      : jobs_(jobs), followUp_(std::move(followUp)) {}
  // Runs on the thread that drops the last reference. If a lane released its job while holding a
  // lock that Post needs, this call could deadlock.
  ~PostingOnDestruction() override { jobs_->Post(followUp_, 4); }
  bool Execute() override { return true; }

 private:
  JobManager* jobs_;
  std::shared_ptr<ProbeJob> followUp_;
};

TEST_F(JobManagerTest, JobDestroyedOnItsLaneMayPostToIt) {
  // The follow-up's id is lost inside the destructor, so the test keeps its own reference and
  // polls the count instead of waiting by id.
  auto followUp = std::make_shared<ProbeJob>();
  jobs_.Post(std::make_shared<PostingOnDestruction>(&jobs_, followUp), 4);  // the lane holds the last reference
  while (followUp->DoneCount() == 0) kiv::thread::Sleep(1);
  EXPECT_EQ(followUp->lane.load(), 2);
}

TEST(JobManagerLifetime, StopIsCleanWithQueuedAndEndlessJobs) {
  auto endless = std::make_shared<ProbeJob>(1 << 30);
  auto queued = std::make_shared<ProbeJob>();
  // The inner manager takes over the instance while it lives, and its destructor has to put this
  // one back.
  JobManager* before = JobManager::Instance();
  {
    JobManager jobs;
    jobs.CreateWorkers();
    jobs.Post(endless, 2);
    // Same lane as the endless job, so it stays queued behind it for as long as the manager lives.
    jobs.Post(queued, 2);
    while (endless->runs.load() < 3) kiv::thread::Sleep(0);
  }  // stops the lane after the endless job's current step
  EXPECT_EQ(JobManager::Instance(), before);
  EXPECT_EQ(queued->runs.load(), 0);
  // Being stopped between steps is not a completion.
  EXPECT_EQ(endless->DoneCount(), 0);
  const int runs = endless->runs.load();
  kiv::thread::Sleep(2);
  EXPECT_EQ(endless->runs.load(), runs);  // nothing runs it any more
}

TEST(JobManagerGraphics, GraphicsLaneTakesSharedContextOnItsThread) {
  systest::EventLog log;
  auto owned = std::make_unique<systest::FakeDisplay>("display", &log);
  // Ownership moves to the system below; this pointer stays usable until ClearSubsystems at the
  // end.
  systest::FakeDisplay* display = owned.get();
  kiv::System::SetSubsystem(0, std::move(owned));
  std::thread::id workerThread;
  {
    // The display has to be registered before this line, since the manager is given the system's
    // context provider here.
    JobManager jobs(kiv::System::GetContextProvider());
    jobs.CreateWorkers();
    auto on4 = std::make_shared<ProbeJob>();
    jobs.Wait(jobs.Post(on4, 4));  // not a graphics lane
    EXPECT_EQ(display->created, 0);
    auto on2 = std::make_shared<ProbeJob>();
    jobs.Wait(jobs.Post(on2, 2));
    jobs.Wait(jobs.Post(std::make_shared<ProbeJob>(), 2));
    // Starting the workers and a channel 4 job created nothing. The first channel 2 job brought
    // one context, made on the posting thread, and the second job reuses it.
    EXPECT_EQ(display->created, 1);
    EXPECT_EQ(display->createThread, std::this_thread::get_id());
    EXPECT_EQ(jobs.GetWorker(1)->GraphicsContext(), display->Context());
    workerThread = on2->thread;
  }
  // Read after the manager is gone, so the list also has the worker's last call: the context is
  // made current on the worker's thread, then released there with null.
  const auto calls = display->CurrentCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].context, display->Context());
  EXPECT_EQ(calls[0].thread, workerThread);
  EXPECT_EQ(calls[1].context, nullptr);
  EXPECT_EQ(calls[1].thread, workerThread);
  kiv::System::ClearSubsystems();
}

TEST(JobStress, ManyPostersManyLanes) {
  JobManager jobs;
  jobs.CreateWorkers();
  constexpr int kPosters = 6;
  constexpr int kPerPoster = 1500;
  // Channel 1 is inline, so several posters run lane 0 jobs at the same time on their own threads,
  // next to the five worker lanes.
  const std::uint32_t channels[] = {1, 2, 4, 5, 6, 7};
  // last[poster][lane]: the sequence number of the poster's last job that ran on that lane.
  std::vector<std::vector<std::atomic<int>>> last(kPosters);
  // Atomics cannot be copied, so each row is built whole and moved in. Entries start at 0, below
  // the first sequence number, 1.
  for (auto& row : last) row = std::vector<std::atomic<int>>(6);
  std::atomic<int> outOfOrder{0};
  std::atomic<int> executed{0};
  std::vector<std::vector<std::shared_ptr<ProbeJob>>> posted(kPosters);
  std::vector<std::vector<std::int32_t>> ids(kPosters);

  std::vector<std::thread> threads;
  for (int p = 0; p < kPosters; ++p) {
    threads.emplace_back([&, p] {
      // Fixed seeds give each poster the same channels and step counts in every run; only the
      // timing varies.
      std::mt19937 rng(1234 + p);
      for (int n = 1; n <= kPerPoster; ++n) {
        const std::uint32_t channel = channels[rng() % 6];
        auto job = std::make_shared<ProbeJob>(1 + static_cast<int>(rng() % 3), nullptr);
        auto runner = std::make_shared<FunctionJob>([&, p, n, job] {
          const int lane = kiv::thread::CurrentLane().Get();
          // Just the first step is checked. A repeated step would exchange n with n and be counted
          // as out of order.
          if (job->runs.load() == 0) {
            const int prev = last[p][static_cast<std::size_t>(lane)].exchange(n);
            if (prev >= n) outOfOrder.fetch_add(1);
          }
          // Passing the probe's result on makes the lane repeat the runner, so jobs of one to
          // three steps are mixed.
          const bool done = job->Execute();
          if (done) executed.fetch_add(1);
          return done;
        });
        const std::int32_t id = jobs.Post(runner, channel);
        // Each poster appends to its own row, so the outer vector needs no lock.
        ids[static_cast<std::size_t>(p)].push_back(id);
        if (rng() % 50 == 0)
          jobs.IsPending(ids[static_cast<std::size_t>(p)][rng() % ids[static_cast<std::size_t>(p)].size()]);
        if (rng() % 400 == 0) jobs.Wait(id);
        posted[static_cast<std::size_t>(p)].push_back(job);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (std::uint32_t c : channels) jobs.WaitChannel(c);
  EXPECT_EQ(executed.load(), kPosters * kPerPoster);
  EXPECT_EQ(outOfOrder.load(), 0);
  // Ids are unique.
  std::vector<std::int32_t> all;
  for (auto& v : ids) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(all.front(), 1);
  // 6 * 1500 = 9000 ids without duplicates, from 1 to 9000, leave no gap: every accepted post used
  // exactly one id.
  EXPECT_EQ(all.back(), kPosters * kPerPoster);
}

}  // namespace
