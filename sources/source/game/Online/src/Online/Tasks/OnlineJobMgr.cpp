#include "Online/Tasks/OnlineJobMgr.h"

#include <utility>

void OnlineTaskQueue::Enqueue(std::shared_ptr<OnlineTask> task) {
  if (task) tasks.push_back(std::move(task));
}

void OnlineTaskQueue::Update(std::uint32_t elapsed) {
  if (tasks.empty()) {
    finished = true;
    if (completion) completion(true, 0);
    return;
  }
  const std::shared_ptr<OnlineTask> front = tasks.front();
  if (front->GetState() == OnlineTask::kStarted) {
    front->Retry();
  } else if (front->GetState() == OnlineTask::kIdle) {
    front->Start();
  }
  const std::int32_t state = front->GetState();
  if (state == OnlineTask::kFailed) {
    finished = true;
    if (completion) completion(false, front->ResultCode());
  } else if (state == OnlineTask::kDone) {
    const std::int32_t code = front->ResultCode();
    tasks.pop_front();
    if (tasks.empty()) {
      finished = true;
      if (completion) completion(true, code);
    }
  }
  elapsedMs += elapsed;
  if (elapsedMs > timeoutMs && !finished) {
    if (timeoutEnabled && timeoutCallback) timeoutCallback();
    elapsedMs = 0;
  }
}

void OnlineJobMgr::AddTask(std::shared_ptr<OnlineTaskQueue> queue) {
  if (!queue) return;
  if (queue->timeoutEnabled) {
    queue->timeoutCallback = [this] {
      if (timeoutAction) timeoutAction();
    };
    queue->timeoutMs = kQueueTimeoutMs;
  }
  queues_.push_back(std::move(queue));
}

void OnlineJobMgr::Update(std::uint32_t elapsedMs) {
  // A completion may hand over new queues: they wait for the next update.
  std::size_t count = queues_.size();
  for (auto it = queues_.begin(); count > 0 && it != queues_.end(); --count) {
    const std::shared_ptr<OnlineTaskQueue> queue = *it;
    queue->Update(elapsedMs);
    it = queue->finished ? queues_.erase(it) : std::next(it);
  }
}
