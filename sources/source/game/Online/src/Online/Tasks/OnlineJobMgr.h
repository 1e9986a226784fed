#pragma once
// OnlineJobMgr: the job manager of the game's online work. An owner fills an OnlineTaskQueue with
// tasks, sets its completion and hands it over; the manager advances every queue once per frame
// (queues side by side, the tasks of one queue one after the other) and drops a queue in the
// update in which it finished. The owner hears of the queue once, through its completion, on the
// main thread. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "Online/Tasks/OnlineTask.h"

class OnlineTaskQueue {
 public:
  using Completion = std::function<void(bool success, std::int32_t code)>;

  // Takes ownership of a new task and appends it (null is ignored).
  void Enqueue(std::shared_ptr<OnlineTask> task);
  // One step: starts or retries the front task, acts on its end, counts the time-out.
  void Update(std::uint32_t elapsed) {
    // The common frame: the front task's request is on its way and its back-off has not expired,
    // so the step would change nothing but the time. Checked here, where the manager's walk inlines
    // it, so a waiting queue costs a few reads.
    if (front_ && front_->GetState() == OnlineTask::kStarted && !front_->Backoff().IsExpired()) {
      CountTime(elapsed);
      return;
    }
    Step(elapsed);
  }

  bool finished = false;
  bool timeoutEnabled = false;
  std::uint32_t timeoutMs = 0xFFFFFFFFu;
  std::uint32_t elapsedMs = 0;

 private:
  // The front task (null while the queue is empty), kept beside the time so that the walk over
  // waiting queues reads one line of the queue and does not go through the deque.
  OnlineTask* front_ = nullptr;

 public:
  Completion completion;
  std::function<void()> timeoutCallback;

 private:
  std::deque<std::shared_ptr<OnlineTask>> tasks_;

  // Update's full step, for a queue that is not waiting.
  void Step(std::uint32_t elapsed);
  // Adds the time and calls the time-out once it runs past (an unfinished queue only).
  void CountTime(std::uint32_t elapsed) {
    elapsedMs += elapsed;
    if (elapsedMs > timeoutMs && !finished) TimedOut();
  }
  void TimedOut();
};

class OnlineJobMgr {
 public:
  static constexpr std::uint32_t kQueueTimeoutMs = 15000;

  OnlineJobMgr();
  ~OnlineJobMgr();
  OnlineJobMgr(const OnlineJobMgr&) = delete;
  OnlineJobMgr& operator=(const OnlineJobMgr&) = delete;
  // The manager while it lives; null otherwise.
  static OnlineJobMgr* Instance();

  // Takes shared ownership of a filled queue (null is ignored). A queue with its time-out enabled
  // gets the manager's time-out action and 15 000 ms.
  void AddTask(std::shared_ptr<OnlineTaskQueue> queue);
  // Advances the queues that were there when the update began, in the order they were added.
  void Update(std::uint32_t elapsedMs);
  std::size_t QueueCount() const { return queues_.size(); }

  // What a timed-out queue asks for (the Game shows its request-timeout pop-up); may be empty.
  std::function<void()> timeoutAction;

 private:
  std::vector<std::shared_ptr<OnlineTaskQueue>> queues_;
};
