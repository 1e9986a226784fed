#pragma once
// The platform's audio output as the output driver uses it: one output unit that plays a
// 44 100 Hz interleaved signed 16-bit stereo stream and asks a render callback for its data.
// SDL2 gives it on the desktop (in the host library); the capture backend renders when pulled,
// for tests and headless runs. The program chooses the backend through the factory before the
// engine starts; without a factory the engine has no driver.
#include <cstdint>

#include "pell_memory.h"

namespace pell {

class DriverInterface;

// Fills `bytes` bytes of the stream at `buffer`; `reference` is the driver given to Setup.
using AudioRenderCallback = std::int32_t (*)(void* reference, void* buffer, std::int32_t bytes);

class AudioOutputBackend : public PellAllocated {
 public:
  virtual ~AudioOutputBackend() = default;

  // Makes the output unit, stopped, with the render callback and the driver as its reference
  // (the backend asks the driver for RequestReset when its device goes away). The platform's
  // audio session is initialised once per process on the first set-up. False, with nothing left
  // behind, when the unit cannot be made.
  virtual bool Setup(AudioRenderCallback render, DriverInterface* driver) = 0;
  // Starts the unit calling back; false when it does not start.
  virtual bool Start() = 0;
  // Stops the callbacks; when it returns no callback runs.
  virtual void Stop() = 0;
  // Releases the unit (stopping it first); nothing happens without one.
  virtual void Dispose() = 0;
  // The duration of one hardware I/O buffer; false when the platform gives none.
  virtual bool GetIOBufferDuration(float* seconds) = 0;
  // Whether another program plays audio (false when that cannot be known).
  virtual bool IsOtherAudioPlaying() = 0;
};

using AudioOutputBackendFactory = PellUnique<AudioOutputBackend> (*)(void* context);

// Installs the factory CreateDriver takes its backend from (null: no driver). Done by the program
// before the engine starts, or by a test around what it checks.
void SetAudioOutputBackendFactory(AudioOutputBackendFactory factory, void* context);
// A backend from the installed factory, or null.
PellUnique<AudioOutputBackend> MakeAudioOutputBackend();

}  // namespace pell
