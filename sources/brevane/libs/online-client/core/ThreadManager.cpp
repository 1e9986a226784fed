#include "online-client/core/ThreadManager.h"

#include <algorithm>
#include <atomic>

#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraResult.h"

namespace {
ThreadManager* g_instance = nullptr;  // under the singleton lock
std::atomic<ThreadManager::RequestBody> g_requestBody{nullptr};
std::atomic<ThreadManager::TaskBody> g_taskBody{nullptr};

// Worker index of each operation family (code / 500); families 19 and above use worker 0.
constexpr std::int32_t kWorkerOfFamily[19] = {0, 0, 1, 3, 4, 10, 11, 2, 5, 6, 8, 7, 9, 12, 13, 14, 15, 16, 17};

void CompleteCancelled(std::vector<std::unique_ptr<ThreadManager::Entry>>& entries) {
  for (std::unique_ptr<ThreadManager::Entry>& entry : entries) {
    ThreadManager::Worker::CancelEntry(*entry);
    entry.reset();
  }
  entries.clear();
}
}  // namespace

ThreadManager::Entry::Entry(std::unique_ptr<NyraTask> queuedTask) : kind(kTask), task(std::move(queuedTask)) {}

ThreadManager::Entry::Entry(const NyraRequest& queuedRequest)
    : kind(kRequest), request(std::make_unique<NyraRequest>(queuedRequest)) {}

ThreadManager::Entry::~Entry() = default;

std::int32_t ThreadManager::Entry::Priority() const { return kind == kRequest ? request->GetPriority() : 50; }

std::int32_t ThreadManager::Entry::OpCode() const { return kind == kRequest ? request->State().opCode : task->opCode; }

ThreadManager::Worker::Worker() { queue_.reserve(100); }

ThreadManager::Worker::~Worker() {
  for (;;) {
    std::vector<std::unique_ptr<Entry>> cancelled;
    std::vector<std::unique_ptr<Entry>> finished;
    std::int32_t running = 0;
    {
      vtwebtools::MutexLock hold(lock_);
      // Reaped first, so a job whose thread could not start is cancelled with the queue.
      ReapLocked(finished);
      cancelled.swap(queue_);
      running = runningCount_;
    }
    CompleteCancelled(cancelled);
    finished.clear();
    if (running == 0) break;
    // The running jobs end on their own (the client stopped their services first); poll gently.
    NyraContext::GetClock().SleepMs(1);
  }
}

void ThreadManager::Worker::CancelQueued(std::int32_t opCode) {
  std::vector<std::unique_ptr<Entry>> cancelled;
  {
    vtwebtools::MutexLock hold(lock_);
    std::vector<std::unique_ptr<Entry>> kept;
    kept.reserve(queue_.capacity());
    for (std::unique_ptr<Entry>& entry : queue_) {
      if (entry->OpCode() == opCode)
        cancelled.push_back(std::move(entry));
      else
        kept.push_back(std::move(entry));
    }
    queue_.swap(kept);
  }
  CompleteCancelled(cancelled);
}

void ThreadManager::Worker::CancelEntry(Entry& entry) {
  if (entry.kind == Entry::kRequest) {
    entry.request->State().error = NyraResult::kCancelled;
    NyraContext::CompleteRequest(*entry.request);
  } else {
    NyraContext::CompleteTask(*entry.task, std::string(), NyraResult::kCancelled);
  }
}

std::int32_t ThreadManager::Worker::RunningCount() {
  vtwebtools::MutexLock hold(lock_);
  return runningCount_;
}

std::vector<std::int32_t> ThreadManager::Worker::QueuedOpCodes() {
  vtwebtools::MutexLock hold(lock_);
  std::vector<std::int32_t> codes;
  for (const std::unique_ptr<Entry>& entry : queue_) codes.push_back(entry->OpCode());
  return codes;
}

std::vector<std::int32_t> ThreadManager::Worker::RunningOpCodes() {
  vtwebtools::MutexLock hold(lock_);
  std::vector<std::int32_t> codes;
  for (std::size_t slot = 0; slot < threads_.size(); ++slot) {
    if (threads_[slot] && threads_[slot]->GetState() == vtwebtools::Thread::kStateRunning)
      codes.push_back(slotEntries_[slot]->OpCode());
  }
  return codes;
}

void ThreadManager::Worker::StartLocked(std::vector<std::unique_ptr<Entry>>& cancelled) {
  if (queue_.empty() || runningCount_ >= maxThreads_) return;
  std::stable_sort(queue_.begin(), queue_.end(), [](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) {
    return a->Priority() > b->Priority();
  });
  while (!queue_.empty()) {
    std::unique_ptr<Entry> entry = std::move(queue_.front());
    queue_.erase(queue_.begin());
    if (entry->kind == Entry::kRequest && entry->request->IsCancelled()) {
      cancelled.push_back(std::move(entry));
      continue;
    }
    for (std::size_t slot = 0; slot < threads_.size(); ++slot) {
      if (threads_[slot]) continue;
      threads_[slot] =
          std::make_unique<vtwebtools::Thread>(&Worker::JobMain, this, entry.get(), "Thread from ThreadManager");
      slotEntries_[slot] = std::move(entry);
      ++runningCount_;
      // Priority class 2 leaves the thread's priority as it starts.
      threads_[slot]->Start(2);
      return;
    }
    // runningCount below maxThreads means a slot is free; keep the job if that ever fails.
    queue_.insert(queue_.begin(), std::move(entry));
    return;
  }
}

void ThreadManager::Worker::ReapLocked(std::vector<std::unique_ptr<Entry>>& finished) {
  for (std::size_t slot = 0; slot < threads_.size(); ++slot) {
    if (!threads_[slot]) continue;
    const std::int32_t state = threads_[slot]->GetState();
    if (state == vtwebtools::Thread::kStateRunning) continue;
    if (state == vtwebtools::Thread::kStateStartFailed) {
      queue_.push_back(std::move(slotEntries_[slot]));  // tried again by a later update
    } else {
      threads_[slot]->Join();
      finished.push_back(std::move(slotEntries_[slot]));
    }
    threads_[slot].reset();
    --runningCount_;
  }
}

void ThreadManager::Worker::JobMain(void* worker, void* entry) {
  NyraContext::EnterClientThread();
  auto* job = static_cast<Entry*>(entry);
  auto* owner = static_cast<Worker*>(worker);
  if (job->kind == Entry::kRequest) {
    if (const RequestBody body = g_requestBody.load()) body(owner, *job->request);
  } else if (const TaskBody body = g_taskBody.load()) {
    body(owner, *job->task);
  }
}

void ThreadManager::SetJobBodies(RequestBody requestBody, TaskBody taskBody) {
  g_requestBody.store(requestBody);
  g_taskBody.store(taskBody);
}

ThreadManager::ThreadManager() {
  for (std::unique_ptr<Worker>& worker : workers_) worker = std::make_unique<Worker>();
}

ThreadManager::~ThreadManager() {
  // In index order: each worker cancels its queue and waits for its threads.
  for (std::unique_ptr<Worker>& worker : workers_) worker.reset();
}

vtwebtools::Mutex& ThreadManager::SingletonLock() {
  static vtwebtools::Mutex* lock = new vtwebtools::Mutex();
  return *lock;
}

ThreadManager* ThreadManager::GetInstance() {
  vtwebtools::MutexLock hold(SingletonLock());
  if (!g_instance) g_instance = new ThreadManager();
  return g_instance;
}

void ThreadManager::Release() {
  ThreadManager* doomed = nullptr;
  {
    vtwebtools::MutexLock hold(SingletonLock());
    if (!g_instance) return;
    if (g_instance->refCount_-- <= 1) {
      doomed = g_instance;
      g_instance = nullptr;
    }
  }
  delete doomed;
}

std::int32_t ThreadManager::WorkerIndexForOpCode(std::int32_t opCode) {
  if (opCode < 0) return 0;
  const std::int32_t family = opCode / 500;
  return family < 19 ? kWorkerOfFamily[family] : 0;
}

std::int32_t ThreadManager::Push(std::unique_ptr<Entry> entry) {
  vtwebtools::MutexLock hold(lock_);
  Worker& worker = GetWorker(WorkerIndexForOpCode(entry->OpCode()));
  vtwebtools::MutexLock holdWorker(worker.lock_);
  worker.queue_.push_back(std::move(entry));
  // The worker loop starts it on its next pass, which begins now.
  NyraContext::WakeWorker();
  return 0;
}

std::int32_t ThreadManager::PushTask(std::unique_ptr<NyraTask> task) {
  if (!task) return 0;
  return Push(std::make_unique<Entry>(std::move(task)));
}

std::int32_t ThreadManager::PushRequest(const NyraRequest& request) { return Push(std::make_unique<Entry>(request)); }

void ThreadManager::Update() {
  std::vector<std::unique_ptr<Entry>> cancelled;
  std::vector<std::unique_ptr<Entry>> finished;
  {
    vtwebtools::MutexLock hold(lock_);
    for (std::unique_ptr<Worker>& worker : workers_) {
      vtwebtools::MutexLock holdWorker(worker->lock_);
      worker->ReapLocked(finished);
      worker->StartLocked(cancelled);
    }
  }
  CompleteCancelled(cancelled);
}
