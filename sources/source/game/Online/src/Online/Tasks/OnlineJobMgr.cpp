#include "Online/Tasks/OnlineJobMgr.h"

#include <utility>

void OnlineTaskQueue::Enqueue(std::shared_ptr<OnlineTask> task) {
  if (!task) return;
  if (tasks_.empty()) front_ = task.get();
  tasks_.push_back(std::move(task));
}

void OnlineTaskQueue::Step(std::uint32_t elapsed) {
  if (tasks_.empty()) {
    finished = true;
    if (completion) completion(true, 0);
    return;
  }
  // Only this update takes tasks out of the queue, so the front task outlives its start or retry.
  OnlineTask* const front = front_;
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
    tasks_.pop_front();
    front_ = tasks_.empty() ? nullptr : tasks_.front().get();
    if (tasks_.empty()) {
      finished = true;
      if (completion) completion(true, code);
    }
  }
  CountTime(elapsed);
}

void OnlineTaskQueue::TimedOut() {
  if (timeoutEnabled && timeoutCallback) timeoutCallback();
  elapsedMs = 0;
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
  // A completion may hand over new queues: they are appended behind the ones walked here and wait
  // for the next update. The walk goes by index, as an addition may move the array; the queue
  // itself stays put, owned by its entry, since only this update drops entries. Finished queues
  // are dropped in one pass afterwards, keeping the order of the rest.
  const std::size_t count = queues_.size();
  bool anyFinished = false;
  for (std::size_t i = 0; i < count; ++i) {
    OnlineTaskQueue* const queue = queues_[i].get();
    queue->Update(elapsedMs);
    anyFinished = anyFinished || queue->finished;
  }
  if (!anyFinished) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < queues_.size(); ++i) {
    if (i < count && queues_[i]->finished) continue;
    if (kept != i) queues_[kept] = std::move(queues_[i]);
    ++kept;
  }
  queues_.resize(kept);
}
