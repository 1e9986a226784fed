// Job lanes against a plain std::thread + mutex queue: 100 000 small jobs posted to one worker,
// then a wait for all of them (throughput); and one job posted and waited for, again and again (the
// round trip of a caller that needs a result at once: how soon a wait wakes after the work is done).
// Both sides run the same job (its counter on a line of its own, so that neither side's bookkeeping
// shares a cache line with the job's work), one worker thread, and a waiter woken once at the end.
// The lane's thread looks for the next post for a moment before it sleeps; the plain queue is
// measured as written in textbooks (sleeps at once) and with that same look-ahead.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "thread/Job.h"

namespace {

constexpr int kJobs = 100000;

class AddJob final : public kiv::thread::Job {
 public:
  explicit AddJob(std::atomic<std::int64_t>* sum) : sum_(sum) {}
  bool Execute() override {
    sum_->fetch_add(1, std::memory_order_relaxed);
    return true;
  }

 private:
  std::atomic<std::int64_t>* sum_;
};

void BM_JobLane(benchmark::State& state) {
  kiv::thread::JobManager jobs;
  jobs.CreateWorkers();
  alignas(64) std::atomic<std::int64_t> sum{0};
  for (auto _ : state) {
    for (int i = 0; i < kJobs; ++i) jobs.Post(std::make_shared<AddJob>(&sum), kiv::thread::kChannelBackground);
    jobs.WaitChannel(kiv::thread::kChannelBackground);
  }
  state.SetItemsProcessed(state.iterations() * kJobs);
  benchmark::DoNotOptimize(sum.load());
}

// The baseline: one thread draining a mutex-guarded deque of shared job pointers.
class PlainQueue {
 public:
  explicit PlainQueue(bool spinBeforeSleep = false) : spin_(spinBeforeSleep), thread_([this] { Run(); }) {}
  ~PlainQueue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Post(std::shared_ptr<kiv::thread::Job> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(job));
      ++pending_;
      posts_.store(posts_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    wake_.notify_one();
  }
  void WaitAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == 0; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (spin_ && queue_.empty() && !stop_) {
        const std::uint32_t posts = posts_.load(std::memory_order_relaxed);
        lock.unlock();
        for (int i = 0; i < 32; ++i) {
          if (posts_.load(std::memory_order_relaxed) != posts && lock.try_lock()) break;
          __builtin_ia32_pause();
        }
        if (!lock.owns_lock()) lock.lock();
      }
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::shared_ptr<kiv::thread::Job> job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      while (!job->Execute()) {
      }
      lock.lock();
      if (--pending_ == 0) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::shared_ptr<kiv::thread::Job>> queue_;
  std::int64_t pending_ = 0;
  std::atomic<std::uint32_t> posts_{0};
  bool stop_ = false;
  bool spin_;
  std::thread thread_;
};

void BM_PlainThreadQueue(benchmark::State& state) {
  PlainQueue queue(state.range(0) != 0);
  alignas(64) std::atomic<std::int64_t> sum{0};
  for (auto _ : state) {
    for (int i = 0; i < kJobs; ++i) queue.Post(std::make_shared<AddJob>(&sum));
    queue.WaitAll();
  }
  state.SetItemsProcessed(state.iterations() * kJobs);
  benchmark::DoNotOptimize(sum.load());
}

void BM_JobLaneRoundTrip(benchmark::State& state) {
  kiv::thread::JobManager jobs;
  jobs.CreateWorkers();
  alignas(64) std::atomic<std::int64_t> sum{0};
  jobs.Post(std::make_shared<AddJob>(&sum), kiv::thread::kChannelBackground);  // starts the lane's thread
  jobs.WaitChannel(kiv::thread::kChannelBackground);
  for (auto _ : state) {
    jobs.Post(std::make_shared<AddJob>(&sum), kiv::thread::kChannelBackground);
    jobs.WaitChannel(kiv::thread::kChannelBackground);
  }
  benchmark::DoNotOptimize(sum.load());
}

void BM_PlainThreadRoundTrip(benchmark::State& state) {
  PlainQueue queue;
  alignas(64) std::atomic<std::int64_t> sum{0};
  for (auto _ : state) {
    queue.Post(std::make_shared<AddJob>(&sum));
    queue.WaitAll();
  }
  benchmark::DoNotOptimize(sum.load());
}

BENCHMARK(BM_JobLane)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainThreadQueue)->ArgName("spin")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JobLaneRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainThreadRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
