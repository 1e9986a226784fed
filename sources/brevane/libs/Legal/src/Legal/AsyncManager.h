#pragma once
// The compliance library's worker pool: a fixed number of threads taking jobs from one queue, first
// in, first out. A job takes the closing flag: workers run it with false; a job still queued when
// the pool closes and no worker is left to take it runs once with true, so it can answer its caller
// even though it will never do its work.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Legal {

class AsyncManager {
 public:
  using Job = std::function<void(bool closing)>;

  // Starts threadCount workers. A worker that cannot be started is logged; the pool works with the
  // ones that started (with none, its jobs run at Close).
  explicit AsyncManager(std::uint32_t threadCount);
  ~AsyncManager();
  AsyncManager(const AsyncManager&) = delete;
  AsyncManager& operator=(const AsyncManager&) = delete;

  // 0 when the job was queued; 1 when the pool is closed: the job is dropped and never runs. Any
  // thread may call it, jobs included.
  std::int32_t Enqueue(Job job);

  // Stops the pool: the workers drain the queue (running each job with false) and end, and are
  // joined; whatever is left then runs with true, outside the queue lock, so such a job may call
  // Enqueue (it is refused). A job that never ends keeps Close waiting: its owner ends it first.
  // Further calls return at once.
  void Close();

  // The number of workers that started.
  std::size_t StartedThreads() const { return workers_.size(); }

 private:
  void WorkerLoop();

  std::vector<std::thread> workers_;
  std::deque<Job> queue_;
  std::mutex queueLock_;
  std::condition_variable_any wake_;
  bool stop_ = false;
  // Serialises Close against itself (the owner's stop and the destructor).
  std::mutex closeLock_;
};

}  // namespace Legal
