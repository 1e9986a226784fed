#pragma once
// kiv::MainThreadQueue: work that other threads hand to the main thread. Platform services (route
// changes, carrier updates, the location source, launch links) post here; the game's frame drains
// the queue once per frame before its update, and tests drain it by hand.
//
// Any thread may post. A plain post made on the main thread runs at once, inside Post. Posts from
// one thread run in that thread's order; a delayed post runs at the first drain at or after its due
// time on the queue's clock (an injectable monotonic clock in microseconds, so tests drive time).
// Posts that are due together run in the order they were made.
//
// The main thread is the process's initial thread unless SetMainThread names another (a test that
// plays the main thread on a thread of its own).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace kiv {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;
  using Clock = std::function<std::int64_t()>;  // monotonic microseconds

  // The process-wide queue the game drains.
  static MainThreadQueue& Instance();
  // The steady clock in microseconds.
  static std::int64_t SteadyMicros();

  // A queue of its own (tests); null clock: the steady clock.
  explicit MainThreadQueue(Clock clock = nullptr);
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;
  ~MainThreadQueue();

  // Runs the task now when called on the main thread, else at the next drain.
  void Post(Task task);
  // Runs the task at the first drain once delayMicros have passed on the queue's clock (also when
  // posted on the main thread). A delay of 0 or less is due at the next drain.
  void PostAfter(std::int64_t delayMicros, Task task);
  // Runs the task on the main thread and waits for it, at most waitMs milliseconds of real time.
  // On the main thread it runs at once. True when it has run; false when the wait ran out (the task
  // still runs at a later drain): the caller goes on instead of waiting for a main thread that may
  // itself be waiting for the caller.
  bool PostAndWait(Task task, std::uint32_t waitMs);

  // Runs every task that is due, in order, on the calling thread (the main thread); tasks posted
  // meanwhile for later wait for the next drain. Answers how many ran.
  std::size_t Drain();
  // Tasks waiting, due or not.
  std::size_t Pending() const;
  // Drops every waiting task without running it (tests, shutdown).
  void Clear();

  bool IsMainThread() const;
  // Names the main thread (default: the process's initial thread).
  void SetMainThread(std::thread::id id);
  // Replaces the clock (null: the steady clock); waiting tasks keep their due times.
  void SetClock(Clock clock);
  std::int64_t Now() const;

 private:
  // Due time, then the order of posting.
  using Key = std::pair<std::int64_t, std::uint64_t>;

  void Enqueue(std::int64_t due, Task task);

  mutable std::mutex mutex_;
  Clock clock_;
  std::multimap<Key, Task> tasks_;
  std::uint64_t sequence_ = 0;
  bool hasMainThread_ = false;
  std::thread::id mainThread_;
};

}  // namespace kiv
