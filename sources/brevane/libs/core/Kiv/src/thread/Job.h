#pragma once
// Jobs and the job manager: units of work run on numbered lanes. Callers post to one of eight
// channels; a fixed table maps channels to six lanes. Lane 0 has no thread: its jobs run to their
// end inside Post on the posting thread. Every other lane has one worker thread, started on the
// first post to it, that runs its jobs one at a time in posting order.
//
//   channel: 0  1  2  3  4  5  6  7
//   lane:    0  0  1  0  2  3  4  5
//
// Channels 1, 2 and 3 are graphics channels: a worker lane serving one has a shared GL context.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "thread/Thread.h"

namespace kiv {
class DisplayContext;
}

namespace kiv::thread {

// Where graphics lanes get their GL contexts: a context in the main context's share group, made on
// the posting thread when the lane starts, and made current on the lane's own thread. The job
// manager is handed one at construction (the engine start hands it one that asks the engine's
// current display); without one, graphics lanes run without a context.
class ContextProvider {
 public:
  virtual ~ContextProvider() = default;
  // Null when no context can be made.
  virtual DisplayContext* CreateSharedContext() = 0;
  // Makes the context (null: none) current on the calling thread.
  virtual bool MakeCurrent(DisplayContext* context) = 0;
};

// Base of every posted job; always held by shared pointer.
class Job {
 public:
  Job() = default;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  virtual ~Job() = default;

  // Runs the work or one step of it: true when finished, false to be called again.
  virtual bool Execute() = 0;
  // Lowers a positive done count by one (a re-posted job starts unfinished).
  void ResetDone() {
    std::int64_t done = done_.load(std::memory_order_acquire);
    while (done > 0 && !done_.compare_exchange_weak(done, done - 1, std::memory_order_acq_rel)) {
    }
  }

  // 0 while pending or running, 1 once finished.
  std::int64_t DoneCount() const { return done_.load(std::memory_order_acquire); }
  bool IsDone() const { return DoneCount() > 0; }
  std::int32_t Id() const { return id_.load(std::memory_order_relaxed); }

 private:
  friend class JobManager;
  friend class Worker;
  std::atomic<std::int64_t> done_{0};
  std::atomic<std::int32_t> id_{0};
};

// A job running a callable: a bool-returning callable is a step function (false = run again), a
// void callable runs once.
class FunctionJob final : public Job {
 public:
  explicit FunctionJob(std::function<bool()> step) : step_(std::move(step)) {}
  static std::shared_ptr<FunctionJob> Once(std::function<void()> fn) {
    return std::make_shared<FunctionJob>([fn = std::move(fn)] {
      fn();
      return true;
    });
  }
  bool Execute() override { return step_(); }

 private:
  std::function<bool()> step_;
};

// One lane: a FIFO queue served by one worker thread.
class Worker {
 public:
  Worker(std::int32_t lane, bool graphics, ContextProvider* contexts)
      : contexts_(contexts), lane_(lane), graphics_(graphics) {}
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { Stop(); }

  // Starts the lane once: takes a shared context from the context provider for a graphics lane,
  // and starts the thread (never for lane 0).
  void Start();
  // Stops the thread after its current Execute call; queued jobs are dropped.
  void Stop();
  void Enqueue(std::int32_t id, std::shared_ptr<Job>&& job);

  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  bool IsBusy();
  bool Holds(std::int32_t id);  // queued or being run
  void Cancel(std::int32_t id);
  // Block until nothing is queued or running here, or until the id is neither (or the lane stops);
  // they wake when a job finishes, not on a timer.
  void WaitIdle();
  void WaitReleased(std::int32_t id);
  // Threads blocked in the two waits (for tests).
  std::int32_t WaiterCount();
  std::int32_t Lane() const { return lane_; }
  bool IsGraphics() const { return graphics_; }
  DisplayContext* GraphicsContext() const { return context_; }

 private:
  struct Entry {
    std::int32_t id;
    std::shared_ptr<Job> job;
  };
  static void ThreadMain(void* self);
  void Run();
  bool HoldsLocked(std::int32_t id) const;
  void WakeWaitersLocked() {
    if (idleWaiters_ != 0 || !waitedIds_.empty()) settled_.notify_all();
  }
  // After the job with the id finished: wakes only waiters whose wait may be over, so a channel
  // waiter behind a long queue is not woken (and the lane not slowed) by every job's end.
  void WakeWaitersOnFinishLocked(std::int32_t id);

  // What a post and a job's end touch comes first, on as few cache lines as it fits.
  alignas(64) std::mutex mutex_;
  std::atomic<std::uint32_t> posts_{0};  // counts posts (written under the lock); the idle thread watches it
  std::int32_t currentId_ = 0;
  bool sleeping_ = false;  // the thread waits for work: a post must wake it
  std::atomic<bool> running_{false};
  std::int32_t idleWaiters_ = 0;  // threads in WaitIdle
  std::deque<Entry> queue_;
  std::vector<std::int32_t> waitedIds_;  // the id of each thread in WaitReleased
  std::condition_variable wake_;
  std::condition_variable settled_;  // a job finished or queued entries were cancelled
  ContextProvider* contexts_;
  DisplayContext* context_ = nullptr;
  std::unique_ptr<Thread> thread_;
  std::int32_t lane_;
  bool graphics_;
};

// The channels (the table above gives each one's lane).
enum JobChannel : std::uint32_t {
  kChannelMain = 0,        // lane 0
  kChannelRender = 1,      // the video driver's OpenGL work (lane 0: inline on the main thread)
  kChannelUpload = 2,      // texture uploads (lane 1, a worker with its own shared context)
  kChannelGraphics = 3,    // other GL work (lane 0)
  kChannelBackground = 4,  // font metrics and physics steps (lane 2)
  kChannelLane3 = 5,
  kChannelLane4 = 6,
  kChannelLane5 = 7,
};

class JobManager {
 public:
  static constexpr std::uint32_t kLaneCount = 6;
  static constexpr std::uint32_t kChannelCount = 8;
  static constexpr std::uint32_t kChannelLanes[kChannelCount] = {0, 0, 1, 0, 2, 3, 4, 5};

  // Becomes the process-wide instance (the one it replaces comes back when this one goes). Graphics
  // lanes take their contexts from `contexts` (none without).
  explicit JobManager(ContextProvider* contexts = nullptr);
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;
  // Stops every lane, then clears the instance.
  virtual ~JobManager();

  // The process-wide manager; null before the engine start (callers then act as lane 0).
  static JobManager* Instance();

  // Creates the six lane records (no thread yet).
  void CreateWorkers();

  // Posts a job; answers its id (0 for a null job or a channel outside 0..7, which run nothing).
  // A lane-0 job has finished when Post returns.
  std::int32_t Post(std::shared_ptr<Job> job, std::uint32_t channel);
  // Block until the job or the channel is done (woken by the lane when it is).
  void Wait(std::int32_t id);
  void WaitChannel(std::uint32_t channel);
  bool IsChannelBusy(std::uint32_t channel);
  bool IsPending(std::int32_t id);
  // Removes queued entries with the id; a job being run is not interrupted.
  void Cancel(std::int32_t id);
  bool LaneServesChannel(std::uint32_t lane, std::uint32_t channel) const;
  std::int32_t LaneMask(std::uint32_t lane) const { return lane < kLaneCount ? masks_[lane] : 0; }
  Worker* GetWorker(std::uint32_t lane) { return lane < kLaneCount ? workers_[lane].get() : nullptr; }

 private:
  ContextProvider* contexts_;
  std::unique_ptr<Worker> workers_[kLaneCount];
  std::uint32_t channelMap_[kChannelCount];
  std::int32_t masks_[kLaneCount] = {};
  std::atomic<std::int32_t> nextId_{1};
  std::uint32_t laneCount_ = kLaneCount;
  JobManager* previous_ = nullptr;
};

}  // namespace kiv::thread
