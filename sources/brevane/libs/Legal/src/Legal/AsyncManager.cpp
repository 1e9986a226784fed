/*
 * Runs queued jobs on worker threads that share one queue, guarded by queueLock_ and signalled
 * through wake_. Enqueue appends, WorkerLoop takes from the front, and Close sets stop_, joins the
 * workers and then runs the leftovers itself. Jobs run with queueLock_ released, so a job may
 * queue another.
 */
#include "Legal/AsyncManager.h"

#include <system_error>
#include <utility>

#include "Legal/Log.h"

namespace Legal {

AsyncManager::AsyncManager(std::uint32_t threadCount) {
  workers_.reserve(threadCount);
  for (std::uint32_t i = 0; i < threadCount; ++i) {
    try {
      workers_.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error& error) {
      LEGAL_LOG("[Legal] - AsyncManager thread constructor failed: {}", error.what());
      break;
    }
  }
}

AsyncManager::~AsyncManager() { Close(); }

std::int32_t AsyncManager::Enqueue(Job job) {
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    // Tested under the lock that sets stop_, so an accepted job is always seen by a worker or by
    // Close's last loop.
    if (stop_) return 1;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return 0;
}

void AsyncManager::Close() {
  std::lock_guard<std::mutex> closing(closeLock_);
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  for (;;) {
    Job job;
    {
      std::lock_guard<std::mutex> hold(queueLock_);
      if (queue_.empty()) break;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job(true);
  }
}

void AsyncManager::WorkerLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> hold(queueLock_);
      wake_.wait(hold, [this] { return stop_ || !queue_.empty(); });
      // stop_ alone does not end a worker; it leaves only when the queue is empty too.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job(false);
  }
}

}  // namespace Legal
