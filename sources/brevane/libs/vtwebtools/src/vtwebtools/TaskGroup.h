#pragma once
// Task groups: a priority queue of jobs with its own pool of worker threads. Transfers run on the
// workers, never on the caller's thread or the update thread. Nothing runs by itself: a group
// advances only when its core's update tick calls Update with the elapsed milliseconds; the pool
// grows on demand up to its maximum and shrinks back towards its minimum once the queue has stayed
// empty for a while. A job's starter hands it over at once (HandOver), and a new worker takes a job
// that waited for it as soon as its loop is ready, so a job does not wait out the update thread's
// pause.
//
// Lock order: core, connection, group, worker. A running job holds its worker's lock and must
// take no group or core lock, nor call back into its own worker.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "vtwebtools/Mutex.h"
#include "vtwebtools/Thread.h"

namespace vtwebtools {

struct Job {
  using Function = void (*)(void* userData, void* argument);
  Function function = nullptr;
  void* userData = nullptr;
  void* argument = nullptr;
  std::uint64_t id = 0;       // given by the group
  std::int32_t priority = 0;  // higher runs first
};

// A call without arguments, made without any group or worker lock held: the group's request for an
// update tick, a worker's report that it is ready, a connection's report that a transfer ended.
struct WakeListener {
  void (*function)(void* context) = nullptr;
  void* context = nullptr;
  void operator()() const {
    if (function) function(context);
  }
};

// One thread that waits for one job at a time.
class Worker {
 public:
  enum State : std::int32_t {
    kStateStopped = 0,   // no loop running: new, or joined
    kStateIdle = 1,      // waiting for a job
    kStateBusy = 2,      // a job was handed over or runs
    kStateStopping = 3,  // Join asked the loop to end
  };

  // The listener is called once, when the loop is first ready for a job, outside the worker's lock.
  explicit Worker(const std::string& name, WakeListener ready = {});
  ~Worker();  // Stop
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Starts the thread with the priority class; false when the system refused it.
  bool Start(std::int32_t priorityClass);
  // Hands the job to an idle worker: 0; -100003 when the worker is not idle. A job without a
  // function is accepted and ignored.
  std::int32_t Dispatch(const Job& job);
  // Drops a job not yet started, ends the loop (after a running job) and joins the thread.
  void Join();
  // Join; the lock, condition and thread go with the object.
  void Stop() { Join(); }

  std::int32_t GetState() const { return state_.load(); }
  const char* Name() const { return thread_.Name(); }
  // Milliseconds of ticks spent without a running loop (kept by the pool).
  std::uint64_t startTimer = 0;

 private:
  static void ThreadMain(void* userData, void* argument);

  Job slot_;
  const WakeListener ready_;
  Thread thread_;
  std::atomic<std::int32_t> state_{kStateStopped};
  Mutex mutex_;
  Condition condition_{mutex_};
};

class WorkerPool;

class TaskGroup {
 public:
  // minWorkers: started when the settings are applied and never trimmed. maxWorkers: upper bound.
  // workerPriority: priority class of the threads. trimIntervalMs: how long the queue must have
  // stayed empty before an idle worker above the minimum goes (0: all such workers at once).
  // workerStartTimeoutMs: how long a worker may stay without a running loop before it is dropped.
  // A new group starts with the provisional values below until its settings are applied; both
  // worker counts 0 are invalid.
  struct Settings {
    std::uint32_t minWorkers = 0;
    std::uint32_t maxWorkers = 3;
    std::uint32_t workerPriority = 2;
    std::uint32_t trimIntervalMs = 1000;
    std::uint32_t workerStartTimeoutMs = 1000;
  };

  TaskGroup();
  ~TaskGroup();  // Shutdown
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // The listener called when the group has a job to hand over that no worker took yet, after a
  // HandOver that left it queued, so that a tick hands it over once a worker is free. Set before the
  // group has workers or jobs.
  void SetWakeListener(WakeListener listener);
  // Applies the settings to the pool (-100009 when both worker counts are 0, nothing changes);
  // on success every queued job is dropped and job ids start again at 1.
  std::int32_t SetSettings(const Settings& settings);
  // Queues the job before the first one of lower priority and writes its id: 0; -100007 when no
  // worker is configured, -100002 when id is null.
  std::int32_t PushJob(std::uint64_t* id, const Job& job, std::int32_t priority);
  // One tick: trims the pool, then hands queued jobs to idle workers (adding workers up to the
  // maximum). A job that could not be handed over stays at the front for the next tick. 0, or
  // -100007 when no worker is configured.
  std::int32_t Update(std::uint64_t elapsedMs);
  // Hands queued jobs to idle workers now, as a tick does but without trimming or moving any timer
  // (adding workers up to the maximum); when a job stays queued, calls the wake listener. Only a
  // group with a wake listener (its core runs its own update thread) does this: a group whose
  // ticks its owner drives keeps its jobs for those ticks.
  void HandOver();
  bool IsJobQueued(std::uint64_t id);
  // Removes a job still queued; false when it is not (any more) in the queue.
  bool RemoveJob(std::uint64_t id);
  // Workers whose loop is running or stopping.
  std::uint32_t CountLiveWorkers();
  // Workers waiting for a job.
  std::uint32_t CountIdleWorkers();
  // Stops and frees every worker, sets both worker counts to 0 and drops every queued job.
  void Shutdown();

 private:
  bool Unconfigured() const;
  // The hand-over of a tick: under the lock, with the pool already updated.
  void DispatchLocked();
  // A new worker's first readiness: when a hand-over kept a job because the worker it had just added
  // was not ready yet, the queued jobs are handed over now (only with a wake listener, as above). When the
  // group's lock is busy (a tick, a start, a shutdown joining the worker) the wake listener asks for
  // a tick instead, so the worker never waits for that lock.
  static void WorkerReady(void* group);

  std::deque<Job> queue_;  // highest priority first, first in first out among equals
  std::unique_ptr<WorkerPool> pool_;
  WakeListener wake_;
  Mutex mutex_;  // guards the queue, the pool and the last job id
  std::uint64_t lastJobId_ = 0;
  bool waitingForWorker_ = false;  // a hand-over kept a job for a worker it had just added
};

// The workers of one group. Every operation runs under the group's lock.
class WorkerPool {
 public:
  WorkerPool() = default;
  ~WorkerPool() { Clear(); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // -100009 (nothing changes) when both worker counts are 0; otherwise stops every worker, stores
  // the settings, resets the trim timer and starts minWorkers workers; 0.
  std::int32_t ApplySettings(const TaskGroup::Settings& settings);
  // Starts one more worker, named "Worker Job[" + the pool's size + "]": 0; -100005 when it could not
  // be made, -100007 when its thread did not start.
  std::int32_t AddWorker();
  // Trims idle workers and drops workers whose loop never started; only while the queue is empty
  // and the pool holds more than its minimum.
  void Update(std::uint64_t elapsedMs, bool queueEmpty);
  // Stops and frees every worker.
  void Clear();
  // Given to every worker made from now on as its readiness listener.
  void SetReadyListener(WakeListener listener) { ready_ = listener; }

  const TaskGroup::Settings& GetSettings() const { return settings_; }
  void SetWorkerCounts(std::uint32_t minimum, std::uint32_t maximum) {
    settings_.minWorkers = minimum;
    settings_.maxWorkers = maximum;
  }
  void ResetTrimTimer() { trimTimer_ = 0; }
  std::size_t Size() const { return workers_.size(); }
  Worker& WorkerAt(std::size_t index) { return *workers_[index]; }

 private:
  std::vector<std::unique_ptr<Worker>> workers_;  // in creation order
  TaskGroup::Settings settings_;
  std::uint64_t trimTimer_ = 0;
  WakeListener ready_;
};

}  // namespace vtwebtools
