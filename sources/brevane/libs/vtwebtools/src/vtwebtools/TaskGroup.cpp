#include "vtwebtools/TaskGroup.h"

#include <new>
#include <utility>

#include "vtwebtools/Result.h"

namespace vtwebtools {

// ---- Worker ----

Worker::Worker(const std::string& name, WakeListener ready)
    : ready_(ready), thread_(&Worker::ThreadMain, this, nullptr, name.c_str()) {}

Worker::~Worker() { Stop(); }

bool Worker::Start(std::int32_t priorityClass) {
  thread_.Start(priorityClass);
  return thread_.GetState() != Thread::kStateStartFailed;
}

void Worker::ThreadMain(void* userData, void*) {
  auto& worker = *static_cast<Worker*>(userData);
  worker.mutex_.Lock();
  bool first = true;
  while (worker.state_.load() != kStateStopping) {
    worker.state_.store(kStateIdle);
    if (std::exchange(first, false) && worker.ready_.function) {
      // A job kept in the queue because this worker was not ready yet comes now. The lock is let go
      // for it: the hand-over takes the group's lock, then this one. A job or a stop that arrives
      // meanwhile is seen below instead of waited for.
      worker.mutex_.Unlock();
      worker.ready_();
      worker.mutex_.Lock();
      if (worker.state_.load() == kStateStopping) break;
    }
    if (!worker.slot_.function) worker.condition_.Wait(worker.mutex_);
    // Spurious wake-ups find the slot empty and wait again. The job runs with the lock held, so
    // Dispatch and Join wait for it to end.
    if (worker.slot_.function) {
      worker.slot_.function(worker.slot_.userData, worker.slot_.argument);
      worker.slot_ = Job{};
    }
  }
  worker.mutex_.Unlock();
}

std::int32_t Worker::Dispatch(const Job& job) {
  MutexLock lock(mutex_);
  if (state_.load() != kStateIdle) return kErrorWrongState;
  if (!job.function) return kSuccess;
  slot_ = job;
  state_.store(kStateBusy);
  condition_.NotifyOne();
  return kSuccess;
}

void Worker::Join() {
  std::int32_t oldState = kStateStopped;
  {
    MutexLock lock(mutex_);
    slot_ = Job{};
    oldState = state_.exchange(kStateStopping);
    if (oldState == kStateIdle) condition_.NotifyOne();
  }
  thread_.Join();
  state_.store(kStateStopped);
}

// ---- WorkerPool ----

std::int32_t WorkerPool::ApplySettings(const TaskGroup::Settings& settings) {
  if (settings.minWorkers == 0 && settings.maxWorkers == 0) return kErrorBadSettings;
  Clear();
  settings_ = settings;
  trimTimer_ = 0;
  for (std::uint32_t i = 0; i < settings_.minWorkers; ++i) AddWorker();
  return kSuccess;
}

std::int32_t WorkerPool::AddWorker() {
  const std::string name = "Worker Job[" + std::to_string(workers_.size()) + "]";
  std::unique_ptr<Worker> worker(new (std::nothrow) Worker(name, ready_));
  if (!worker) return kErrorOutOfMemory;
  if (!worker->Start(static_cast<std::int32_t>(settings_.workerPriority))) return kErrorNoWorkers;
  // Give the new thread a chance to reach its loop before the first job is handed over.
  Sleep(0);
  workers_.push_back(std::move(worker));
  return kSuccess;
}

void WorkerPool::Update(std::uint64_t elapsedMs, bool queueEmpty) {
  if (!queueEmpty || workers_.size() <= settings_.minWorkers) return;

  if (trimTimer_ == 0) {
    trimTimer_ = elapsedMs;
  } else {
    trimTimer_ += elapsedMs;
    if (trimTimer_ > settings_.trimIntervalMs) {
      // Idle workers above the minimum go in pool order: one per interval, or all of them at once
      // when the interval is 0.
      for (auto it = workers_.begin(); it != workers_.end() && workers_.size() > settings_.minWorkers;) {
        if ((*it)->GetState() != Worker::kStateIdle) {
          ++it;
          continue;
        }
        (*it)->Stop();
        it = workers_.erase(it);
        trimTimer_ = 0;
        if (settings_.trimIntervalMs != 0) break;
      }
    }
  }

  // A worker whose loop has not started within the start time-out of accumulated ticks is dropped.
  for (auto it = workers_.begin(); it != workers_.end();) {
    Worker& worker = **it;
    if (worker.GetState() != Worker::kStateStopped) {
      worker.startTimer = 0;
      ++it;
      continue;
    }
    worker.startTimer += elapsedMs;
    if (worker.startTimer > settings_.workerStartTimeoutMs) {
      worker.Stop();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void WorkerPool::Clear() {
  for (auto& worker : workers_) worker->Stop();
  workers_.clear();
}

// ---- TaskGroup ----

TaskGroup::TaskGroup() : pool_(std::make_unique<WorkerPool>()) {
  pool_->SetReadyListener({&TaskGroup::WorkerReady, this});
}

TaskGroup::~TaskGroup() { Shutdown(); }

bool TaskGroup::Unconfigured() const {
  return pool_->GetSettings().minWorkers == 0 && pool_->GetSettings().maxWorkers == 0;
}

void TaskGroup::SetWakeListener(WakeListener listener) {
  MutexLock lock(mutex_);
  wake_ = listener;
}

void TaskGroup::WorkerReady(void* userData) {
  auto& group = *static_cast<TaskGroup*>(userData);
  // Set before the group had workers, so read without the lock.
  if (!group.wake_.function) return;
  if (!group.mutex_.TryLock()) {
    group.wake_();
    return;
  }
  if (std::exchange(group.waitingForWorker_, false)) group.DispatchLocked();
  group.mutex_.Unlock();
}

std::int32_t TaskGroup::SetSettings(const Settings& settings) {
  MutexLock lock(mutex_);
  const std::int32_t result = pool_->ApplySettings(settings);
  if (result != kSuccess) return result;
  queue_.clear();
  lastJobId_ = 0;
  return kSuccess;
}

std::int32_t TaskGroup::PushJob(std::uint64_t* id, const Job& job, std::int32_t priority) {
  MutexLock lock(mutex_);
  if (Unconfigured()) return kErrorNoWorkers;
  if (!id) return kErrorInvalidArgument;
  Job queued = job;
  queued.id = ++lastJobId_;
  queued.priority = priority;
  auto at = queue_.begin();
  while (at != queue_.end() && at->priority >= priority) ++at;
  queue_.insert(at, queued);
  *id = queued.id;
  return kSuccess;
}

void TaskGroup::HandOver() {
  WakeListener wake;
  {
    MutexLock lock(mutex_);
    if (!wake_.function || Unconfigured() || queue_.empty()) return;
    DispatchLocked();
    if (queue_.empty()) return;
    wake = wake_;
  }
  wake();
}

std::int32_t TaskGroup::Update(std::uint64_t elapsedMs) {
  MutexLock lock(mutex_);
  if (Unconfigured()) return kErrorNoWorkers;
  pool_->Update(elapsedMs, queue_.empty());
  DispatchLocked();
  return kSuccess;
}

void TaskGroup::DispatchLocked() {
  if (queue_.empty()) return;
  const Settings& settings = pool_->GetSettings();
  std::uint64_t idle = 0;
  for (std::size_t i = 0; i < pool_->Size(); ++i) {
    if (pool_->WorkerAt(i).GetState() == Worker::kStateIdle) ++idle;
  }
  // As many jobs as there are idle workers and free places in the pool.
  std::uint64_t n = idle;
  if (pool_->Size() < settings.maxWorkers) n += settings.maxWorkers - pool_->Size();

  std::deque<Job> kept;  // jobs that could not be handed over, in the order they were taken
  while (n > 0 && !queue_.empty()) {
    --n;
    Job job = queue_.front();
    queue_.pop_front();
    if (!job.function) continue;
    Worker* idleWorker = nullptr;
    for (std::size_t i = 0; i < pool_->Size() && !idleWorker; ++i) {
      if (pool_->WorkerAt(i).GetState() == Worker::kStateIdle) idleWorker = &pool_->WorkerAt(i);
    }
    bool handed = false;
    if (idleWorker) {
      handed = idleWorker->Dispatch(job) == kSuccess;
    } else if (pool_->Size() < settings.maxWorkers && pool_->AddWorker() == kSuccess) {
      pool_->ResetTrimTimer();
      // The new worker refuses the job until its loop is ready; the job then waits for that.
      handed = pool_->WorkerAt(pool_->Size() - 1).Dispatch(job) == kSuccess;
      waitingForWorker_ = waitingForWorker_ || !handed;
    }
    if (!handed) kept.push_back(job);
  }
  queue_.insert(queue_.begin(), kept.begin(), kept.end());
}

bool TaskGroup::IsJobQueued(std::uint64_t id) {
  MutexLock lock(mutex_);
  if (Unconfigured()) return false;
  for (const Job& job : queue_) {
    if (job.id == id) return true;
  }
  return false;
}

bool TaskGroup::RemoveJob(std::uint64_t id) {
  MutexLock lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->id == id) {
      queue_.erase(it);
      return true;
    }
  }
  return false;
}

std::uint32_t TaskGroup::CountLiveWorkers() {
  MutexLock lock(mutex_);
  if (Unconfigured()) return 0;
  std::uint32_t live = 0;
  for (std::size_t i = 0; i < pool_->Size(); ++i) {
    if (pool_->WorkerAt(i).GetState() != Worker::kStateStopped) ++live;
  }
  return live;
}

std::uint32_t TaskGroup::CountIdleWorkers() {
  MutexLock lock(mutex_);
  std::uint32_t idle = 0;
  for (std::size_t i = 0; i < pool_->Size(); ++i) {
    if (pool_->WorkerAt(i).GetState() == Worker::kStateIdle) ++idle;
  }
  return idle;
}

void TaskGroup::Shutdown() {
  MutexLock lock(mutex_);
  pool_->Clear();
  pool_->SetWorkerCounts(0, 0);
  pool_->ResetTrimTimer();
  queue_.clear();
}

}  // namespace vtwebtools
