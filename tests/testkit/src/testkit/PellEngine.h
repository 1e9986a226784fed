#pragma once
// A fresh audio engine for one test: the process-wide facade and internal engine made anew (ids,
// generation counters, groups, parameters and factory tables as at start-up), on a fresh engine
// file system, with the output driver on the capture backend (or the driver the test gives), and
// initialised. By default the engine runs without its two update threads: the test runs their
// steps itself, with the elapsed time it chooses. At the end the engine is destroyed with
// everything it holds; the test's handles must be gone by then (declare them after the harness).
#include "pell.h"
#include "pell_audio_capture_backend.h"
#include "pell_driver.h"
#include "pell_internal.h"
#include "testkit/PellHooks.h"
#include "testkit/PellOutput.h"

namespace testkit {

class FreshPellEngine {
 public:
  struct Options {
    bool threads = false;    // start the two update threads
    bool initialize = true;  // run Initialize (otherwise the test does)
    pell::AudioCaptureSettings capture;
  };

  FreshPellEngine() : FreshPellEngine(Options{}) {}
  // With a driver, the engine takes it instead of making one on the capture backend.
  explicit FreshPellEngine(const Options& options, pell::PellUnique<pell::DriverInterface> driver = nullptr);
  ~FreshPellEngine();
  FreshPellEngine(const FreshPellEngine&) = delete;
  FreshPellEngine& operator=(const FreshPellEngine&) = delete;

  pell::PellEngine& Engine() { return *pell::GetPellEngine(); }
  pell::PellEngineInternal& Internal() { return *pell::GetPellEngineInternal(); }
  // One emitter step with this elapsed time, and one source step.
  void StepEmitters(float dt) { Internal().UpdateEmitters(dt); }
  void StepSources() { Internal().UpdateSources(); }
  // The capture backend the engine's driver plays on (null with the test's own driver).
  pell::AudioCaptureBackend* Backend() const { return output_.Backend(); }
  FreshPellFileSystem& FileSystem() { return fs_; }

 private:
  FreshPellFileSystem fs_;
  PellCaptureOutput output_;
};

}  // namespace testkit
