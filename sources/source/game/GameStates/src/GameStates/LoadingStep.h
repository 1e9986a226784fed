#pragma once
// One unit of the loading screen's work: a weight for the progress bar and a done flag that the
// step sets when its work is finished. The loading screen runs the front step once per update: a
// plain step's work runs there, on the game thread; an asynchronous step's work runs on a worker
// thread that Run starts and later polls without waiting, one run at a time.
#include <cstdint>
#include <future>

#include "core/TypeIdentity.h"

class LoadingStep {
  DECLARE_ROOT_TYPE_IDENTITY(LoadingStep, "LoadingStep")
 public:
  LoadingStep(float weight, bool async) : weight(weight), async(async ? 1 : 0) {}
  LoadingStep(const LoadingStep&) = delete;
  LoadingStep& operator=(const LoadingStep&) = delete;
  // A run still going is waited for: its work refers to the step.
  virtual ~LoadingStep();

  virtual float GetWeight() const { return weight; }
  // The step's work; the base only marks the step done.
  virtual void Execute() { done = 1; }
  // A plain step: Execute. An asynchronous one: polls the pending run with a zero wait; while it
  // goes on, or once the step is done, nothing else happens; otherwise a new run of Execute starts
  // on a worker thread. With WaitForRuns on, a run is waited for where it would be polled.
  void Run();
  // Whether a run of the step is still going (done is the worker's until it ends).
  bool Busy() const;
  // Whether the step finished: no run going and done set.
  bool Finished() const { return !Busy() && done != 0; }

  // Headless runs wait for each asynchronous run, so that a scripted run meets the same screens at
  // the same frames on every machine; off by default.
  static void SetWaitForRuns(bool wait);
  static bool WaitForRuns();

  float weight = 0.0f;
  std::uint8_t done = 0;
  std::uint8_t async = 0;
  // The last worker run; empty until the first one.
  std::future<void> pendingRun;
};
