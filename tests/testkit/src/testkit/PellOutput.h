#pragma once
// The audio engine's output on the capture backend for a test: installs the backend factory for
// the test's lifetime (removing it afterwards), so CreateDriver makes a driver that renders only
// when the test pulls. The mixer is made fresh for the test too.
#include "pell_audio_capture_backend.h"

namespace testkit {

class PellCaptureOutput {
 public:
  explicit PellCaptureOutput(const pell::AudioCaptureSettings& settings = {});
  ~PellCaptureOutput();
  PellCaptureOutput(const PellCaptureOutput&) = delete;
  PellCaptureOutput& operator=(const PellCaptureOutput&) = delete;

  // How the next backend made behaves.
  pell::AudioCaptureSettings& Settings() { return slot_.settings; }
  // The backend made last (null before CreateDriver, and after its driver is gone).
  pell::AudioCaptureBackend* Backend() const { return slot_.backend; }

 private:
  pell::AudioCaptureSlot slot_;
};

}  // namespace testkit
