#pragma once
// Runs the queued online operations. Front-ends push jobs (explicit-argument tasks and requests);
// each job goes to the worker of its operation family, waits in that worker's queue ordered by
// priority, and runs on a thread of its own, "Thread from ThreadManager", at most three at a time
// per worker. The client's worker loop calls Update once per pass: it reaps finished threads and
// starts queued jobs. A job's thread runs the request runner or the task dispatcher.
//
// Locks, in this order: the singleton lock, the manager lock, a worker's lock. Completions of
// cancelled jobs, and the destruction of finished ones, happen after those locks are released, so
// a callback that runs at once may push further jobs.
//
// What a job's thread runs is the client's: it installs its request runner and task dispatcher at
// its set-up (SetJobBodies). Cancelled jobs complete through the online side's completion path.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTask.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/Thread.h"

class ThreadManager {
 public:
  static constexpr std::int32_t kWorkerCount = 18;
  static constexpr std::int32_t kMaxThreads = 3;

  // One queued job; it owns its task or its request handle.
  class Entry {
   public:
    enum Kind : std::int32_t { kTask = 0, kRequest = 1 };
    explicit Entry(std::unique_ptr<NyraTask> queuedTask);
    explicit Entry(const NyraRequest& queuedRequest);
    virtual ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    // The request's priority, 50 for a task.
    std::int32_t Priority() const;
    // The task's operation code, or the request's.
    std::int32_t OpCode() const;

    std::int32_t kind;
    std::unique_ptr<NyraTask> task;
    std::unique_ptr<NyraRequest> request;
  };

  // The queue and threads of one operation family.
  class Worker {
   public:
    Worker();
    // Completes every queued job with 606 and waits, polling, until its running threads have ended.
    virtual ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Completes with 606 and removes every queued job (task or request) of that operation code;
    // the others keep their order.
    void CancelQueued(std::int32_t opCode);
    // Completes one job as cancelled: result 606, through the completion path.
    static void CancelEntry(Entry& entry);

    // Inspection, under the worker's lock.
    std::int32_t RunningCount();
    std::vector<std::int32_t> QueuedOpCodes();
    // Operation codes of the jobs whose threads are still running (ended ones not yet reaped are
    // left out, so a waiter needs no update to see them end).
    std::vector<std::int32_t> RunningOpCodes();

   private:
    friend class ThreadManager;
    // Under lock: the next job by priority (first in, first out among equals) starts on a new
    // thread when a slot is free. Cancelled requests met on the way go to cancelled.
    void StartLocked(std::vector<std::unique_ptr<Entry>>& cancelled);
    // Under lock: ended threads are joined and their jobs go to finished; a job whose thread could
    // not start goes back to the end of the queue.
    void ReapLocked(std::vector<std::unique_ptr<Entry>>& finished);
    static void JobMain(void* worker, void* entry);

    std::int32_t maxThreads_ = kMaxThreads;
    std::int32_t runningCount_ = 0;
    std::vector<std::unique_ptr<Entry>> queue_;
    vtwebtools::Mutex lock_;
    std::array<std::unique_ptr<vtwebtools::Thread>, kMaxThreads> threads_;
    std::array<std::unique_ptr<Entry>, kMaxThreads> slotEntries_;
  };

  // What the thread of a queued request and of a queued task runs; the job is complete when it
  // returns. Until they are installed a job's thread runs nothing.
  using RequestBody = void (*)(Worker* worker, NyraRequest& request);
  using TaskBody = void (*)(Worker* worker, NyraTask& task);
  static void SetJobBodies(RequestBody requestBody, TaskBody taskBody);

  // The process-wide manager, created on first use.
  static ThreadManager* GetInstance();
  // Gives back the client's use: the last one unpublishes and destroys the manager, which completes
  // every queued job with 606 and waits for the running ones.
  static void Release();
  // Guards the manager's creation and removal; holders may inspect the manager.
  static vtwebtools::Mutex& SingletonLock();

  // Queue a job on the worker of its operation code; the manager owns it from here on. Always 0.
  std::int32_t PushTask(std::unique_ptr<NyraTask> task);
  // Queues a copy of the request handle.
  std::int32_t PushRequest(const NyraRequest& request);
  // Reaps every worker's ended threads and starts at most one job per worker.
  void Update();

  Worker& GetWorker(std::int32_t index) { return *workers_[static_cast<std::size_t>(index)]; }
  // The worker of an operation code: by its family (code / 500) through the family table; codes of
  // family 19 and above, and negative ones, run on worker 0.
  static std::int32_t WorkerIndexForOpCode(std::int32_t opCode);

 private:
  ThreadManager();
  virtual ~ThreadManager();
  std::int32_t Push(std::unique_ptr<Entry> entry);

  std::int32_t refCount_ = 1;
  vtwebtools::Mutex lock_;
  std::array<std::unique_ptr<Worker>, kWorkerCount> workers_;
};
