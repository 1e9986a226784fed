#include "thread/Job.h"

#include <algorithm>

namespace kiv::thread {

namespace {
std::atomic<JobManager*> g_instance{nullptr};

// About 0.2-1.5 microseconds, depending on the processor: longer than the gap between posts of a
// burst, far shorter than a sleep and wake-up, and short enough to cost a lone post little.
constexpr int kSpinsBeforeSleep = 32;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}
}  // namespace

// Lanes.

void Worker::Start() {
  if (running_.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_.load(std::memory_order_relaxed)) return;
  running_.store(true, std::memory_order_release);
  if (graphics_ && !context_) {
    // Created on the posting thread; made current later on the worker's own thread.
    if (contexts_) context_ = contexts_->CreateSharedContext();
  }
  if (lane_ != 0 && !thread_) {
    thread_ = std::make_unique<Thread>();
    thread_->Start(&Worker::ThreadMain, this);
  }
}

void Worker::Stop() {
  if (thread_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_.store(false, std::memory_order_release);
      wake_.notify_all();
      settled_.notify_all();
    }
    thread_->Join();
    thread_.reset();
  }
  context_ = nullptr;  // the context belongs to its provider (the display)
}

void Worker::Enqueue(std::int32_t id, std::shared_ptr<Job>&& job) {
  bool sleeping;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({id, std::move(job)});
    posts_.store(posts_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);  // under the lock
    sleeping = sleeping_;
    sleeping_ = false;
  }
  // A running thread looks at the queue before it sleeps again: only a sleeping one needs the call,
  // and only once (the posts that follow before it is back on the processor need none).
  if (sleeping) wake_.notify_one();
}

void Worker::ThreadMain(void* self) {
  auto* worker = static_cast<Worker*>(self);
  CurrentLane().Get() = worker->lane_;
  ContextProvider* contexts = worker->context_ ? worker->contexts_ : nullptr;
  if (contexts) contexts->MakeCurrent(worker->context_);
  worker->Run();
  if (contexts) contexts->MakeCurrent(nullptr);
}

void Worker::WakeWaitersOnFinishLocked(std::int32_t id) {
  const bool idle = idleWaiters_ != 0 && queue_.empty();
  if (idle || (!waitedIds_.empty() && std::find(waitedIds_.begin(), waitedIds_.end(), id) != waitedIds_.end())) {
    settled_.notify_all();
  }
}

void Worker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The job being run: an unfinished one stays and runs again before any queued job.
  std::shared_ptr<Job> job;
  // The reference to the last finished job, dropped outside the lock: a job's destructor may post.
  std::shared_ptr<Job> finished;
  while (running_.load(std::memory_order_relaxed)) {
    if (!job) {
      if (queue_.empty()) {
        // Outside the lock: drop the last job, then look for the next post for a moment before
        // sleeping. Posts tend to come in bursts, and a sleeping thread costs the poster a wake-up
        // call and the burst a scheduler round trip.
        const std::uint32_t posts = posts_.load(std::memory_order_relaxed);
        lock.unlock();
        finished.reset();
        // The count changes inside the poster's hold of the lock: try the lock until it is free
        // rather than block on it, which would sleep in the kernel after all.
        for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
          if (posts_.load(std::memory_order_relaxed) != posts && lock.try_lock()) break;
          CpuRelax();
        }
        if (!lock.owns_lock()) lock.lock();
        if (!queue_.empty() || !running_.load(std::memory_order_relaxed)) continue;
        // Set again before every wait (a wait may end without a post): the post that clears it is
        // the one that wakes the thread.
        while (queue_.empty() && running_.load(std::memory_order_relaxed)) {
          sleeping_ = true;
          wake_.wait(lock);
        }
        sleeping_ = false;
        continue;
      }
      currentId_ = queue_.front().id;
      job = std::move(queue_.front().job);
      queue_.pop_front();
    }
    lock.unlock();
    finished.reset();
    // Outside the lock: posting never waits for a running job.
    const bool done = job->Execute();
    if (done) {
      std::int64_t zero = 0;
      job->done_.compare_exchange_strong(zero, 1, std::memory_order_acq_rel);
    }
    lock.lock();
    if (done) {
      const std::int32_t id = currentId_;
      currentId_ = 0;
      finished = std::move(job);
      WakeWaitersOnFinishLocked(id);
    }
  }
  lock.unlock();
}

bool Worker::IsBusy() {
  if (!IsRunning()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return !queue_.empty() || currentId_ != 0;
}

bool Worker::HoldsLocked(std::int32_t id) const {
  if (currentId_ == id) return true;
  for (const Entry& e : queue_) {
    if (e.id == id) return true;
  }
  return false;
}

bool Worker::Holds(std::int32_t id) {
  if (!IsRunning()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return HoldsLocked(id);
}

void Worker::Cancel(std::int32_t id) {
  if (!IsRunning()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::erase_if(queue_, [id](const Entry& e) { return e.id == id; }) != 0) WakeWaitersLocked();
}

void Worker::WaitIdle() {
  if (!IsRunning()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  ++idleWaiters_;
  settled_.wait(lock,
                [this] { return !running_.load(std::memory_order_relaxed) || (queue_.empty() && currentId_ == 0); });
  --idleWaiters_;
}

std::int32_t Worker::WaiterCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return idleWaiters_ + static_cast<std::int32_t>(waitedIds_.size());
}

void Worker::WaitReleased(std::int32_t id) {
  if (!IsRunning()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (!HoldsLocked(id)) return;  // the usual answer: an id lives on one lane only
  waitedIds_.push_back(id);
  settled_.wait(lock, [this, id] { return !running_.load(std::memory_order_relaxed) || !HoldsLocked(id); });
  waitedIds_.erase(std::find(waitedIds_.begin(), waitedIds_.end(), id));
}

// Manager.

JobManager::JobManager(ContextProvider* contexts) : contexts_(contexts) {
  for (std::uint32_t c = 0; c < kChannelCount; ++c) channelMap_[c] = kChannelLanes[c];
  previous_ = g_instance.exchange(this, std::memory_order_acq_rel);
}

JobManager::~JobManager() {
  for (auto& worker : workers_) {
    if (worker) worker->Stop();
    worker.reset();
  }
  JobManager* self = this;
  g_instance.compare_exchange_strong(self, previous_, std::memory_order_acq_rel);
}

JobManager* JobManager::Instance() { return g_instance.load(std::memory_order_acquire); }

void JobManager::CreateWorkers() {
  const std::uint32_t graphicsChannels[] = {kChannelRender, kChannelUpload, kChannelGraphics};
  for (std::uint32_t lane = 0; lane < laneCount_; ++lane) {
    std::int32_t mask = 0;
    for (std::uint32_t c = 0; c < kChannelCount; ++c) {
      if (channelMap_[c] == lane) mask |= 1 << c;
    }
    masks_[lane] = mask;
    bool graphics = false;
    for (std::uint32_t c : graphicsChannels) graphics = graphics || channelMap_[c] == lane;
    workers_[lane] = std::make_unique<Worker>(static_cast<std::int32_t>(lane), graphics, contexts_);
  }
}

std::int32_t JobManager::Post(std::shared_ptr<Job> job, std::uint32_t channel) {
  if (!job || channel >= kChannelCount) return 0;
  job->ResetDone();
  const std::int32_t id = nextId_.fetch_add(1, std::memory_order_relaxed);
  job->id_.store(id, std::memory_order_relaxed);
  const std::uint32_t lane = channelMap_[channel];
  if (Worker* worker = workers_[lane].get(); lane != 0 && worker) {
    if (!worker->IsRunning()) worker->Start();
    worker->Enqueue(id, std::move(job));
    return id;
  }
  // Lane 0 (or a manager whose lanes were never created): run here, to the end.
  job->ResetDone();
  while (!job->Execute()) {
  }
  job->done_.fetch_add(1, std::memory_order_acq_rel);
  return id;
}

void JobManager::Wait(std::int32_t id) {
  if (id == 0) return;
  // An id lives on one lane only; the lanes that do not hold it answer at once.
  for (auto& worker : workers_) {
    if (worker) worker->WaitReleased(id);
  }
}

void JobManager::WaitChannel(std::uint32_t channel) {
  if (channel >= kChannelCount) return;
  if (Worker* worker = workers_[channelMap_[channel]].get()) worker->WaitIdle();
}

bool JobManager::IsChannelBusy(std::uint32_t channel) {
  if (channel >= kChannelCount) return false;
  Worker* worker = workers_[channelMap_[channel]].get();
  return worker && worker->IsBusy();
}

bool JobManager::IsPending(std::int32_t id) {
  if (id == 0) return false;
  for (auto& worker : workers_) {
    if (worker && worker->Holds(id)) return true;
  }
  return false;
}

void JobManager::Cancel(std::int32_t id) {
  if (id == 0) return;
  for (auto& worker : workers_) {
    if (worker) worker->Cancel(id);
  }
}

bool JobManager::LaneServesChannel(std::uint32_t lane, std::uint32_t channel) const {
  if (lane >= kLaneCount || channel >= kChannelCount) return false;
  return (masks_[lane] >> channel) & 1;
}

}  // namespace kiv::thread
