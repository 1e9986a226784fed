/*
 * Keeps waiting tasks in one sorted map whose key is the due time and then a running number, so
 * its front is the next task to run. Post, PostAfter and PostAndWait insert under the mutex; Drain
 * lifts the due tasks out under that same mutex and runs them after letting it go. On the main
 * thread Post and PostAndWait bypass the map. The clock is also read under the mutex, so an
 * injected clock must not call back into the queue.
 */
#include "thread/MainThreadQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "core/Log.h"

namespace kiv {

MainThreadQueue& MainThreadQueue::Instance() {
  // Never destroyed: threads may still post while the process exits.
  static MainThreadQueue* queue = new MainThreadQueue();
  return *queue;
}

std::int64_t MainThreadQueue::SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

MainThreadQueue::MainThreadQueue(Clock clock) : clock_(clock ? std::move(clock) : Clock(&SteadyMicros)) {}

MainThreadQueue::~MainThreadQueue() = default;

bool MainThreadQueue::IsMainThread() const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (hasMainThread_) return std::this_thread::get_id() == mainThread_;
  }
  // The initial thread's id is the process id.
  return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

void MainThreadQueue::SetMainThread(std::thread::id id) {
  std::lock_guard<std::mutex> lock(mutex_);
  hasMainThread_ = true;
  mainThread_ = id;
}

void MainThreadQueue::SetClock(Clock clock) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_ = clock ? std::move(clock) : Clock(&SteadyMicros);
}

std::int64_t MainThreadQueue::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_();
}

void MainThreadQueue::Enqueue(std::int64_t due, Task task) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.emplace(Key{due, sequence_++}, std::move(task));
}

void MainThreadQueue::Post(Task task) {
  if (!task) return;
  if (IsMainThread()) {
    task();
    return;
  }
  // Due at once: the smallest due time keeps every plain post ahead of delayed ones made earlier
  // that are not yet due, and in posting order among themselves.
  Enqueue(INT64_MIN, std::move(task));
}

void MainThreadQueue::PostAfter(std::int64_t delayMicros, Task task) {
  if (!task) return;
  if (delayMicros <= 0) {
    Enqueue(INT64_MIN, std::move(task));
    return;
  }
  // Enqueue takes the same non-recursive mutex, so the sum is made in a scope that ends first. A
  // clock at 5000 and a delay of 2000 give a due time of 7000.
  std::int64_t due = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    due = clock_() + delayMicros;
  }
  Enqueue(due, std::move(task));
}

bool MainThreadQueue::PostAndWait(Task task, std::uint32_t waitMs) {
  if (!task) return true;
  if (IsMainThread()) {
    task();
    return true;
  }
  struct Done {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
  };
  // Shared with the queued task: after a timeout this call returns while the task still waits, and
  // the task must then find the mutex and flag alive.
  auto done = std::make_shared<Done>();
  Enqueue(INT64_MIN, [done, task = std::move(task)] {
    task();
    {
      // Set under the mutex, so the change cannot fall between the waiter's check and its sleep.
      std::lock_guard<std::mutex> lock(done->mutex);
      done->done = true;
    }
    done->ran.notify_all();
  });
  std::unique_lock<std::mutex> lock(done->mutex);
  if (done->ran.wait_for(lock, std::chrono::milliseconds(waitMs), [&done] { return done->done; })) return true;
  KIV_LOG(kLogWarning, "[MainThreadQueue] the main thread did not run a waited-for task within %u ms; going on\n",
          waitMs);
  return false;
}

std::size_t MainThreadQueue::Drain() {
  std::vector<Task> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::int64_t now = clock_();
    // Keys are sorted by due time, so the first one later than now ends the batch.
    auto end = tasks_.begin();
    while (end != tasks_.end() && end->first.first <= now) ++end;
    due.reserve(static_cast<std::size_t>(std::distance(tasks_.begin(), end)));
    for (auto it = tasks_.begin(); it != end; ++it) due.push_back(std::move(it->second));
    tasks_.erase(tasks_.begin(), end);
  }
  // Run outside the lock: a task may post again.
  for (Task& task : due) task();
  return due.size();
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

void MainThreadQueue::Clear() {
  // Declared outside the locked scope: the tasks are destroyed after the unlock, so a captured
  // object's destructor may post again.
  std::multimap<Key, Task> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(tasks_);
  }
}

}  // namespace kiv
