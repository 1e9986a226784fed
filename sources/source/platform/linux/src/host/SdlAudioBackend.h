#pragma once
// The desktop's audio output on SDL2: the default device, opened for a 44 100 Hz signed 16-bit
// stereo stream with a callback and no format changes allowed (SDL converts for the hardware).
// SDL's audio, initialised once per process, stands for the audio session; unpausing and pausing
// the device start and stop the unit, closing it disposes of it. When SDL reports the device
// removed, the driver is asked to reset, and its set-up opens the default device again.
//
// SDL holds its device lock around every callback, and pausing or closing the device waits for
// that lock: the driver's busy flag is what lets a callback give up instead of waiting for a
// driver that is pausing or closing the device.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "pell_audio_output_backend.h"

union SDL_Event;

namespace host {

class SdlAudioBackend final : public pell::AudioOutputBackend {
 public:
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  bool Setup(pell::AudioRenderCallback render, pell::DriverInterface* driver) override;
  bool Start() override;
  void Stop() override;
  void Dispose() override;
  // The obtained buffer's samples / frequency (1024 / 44 100 when SDL reports none).
  bool GetIOBufferDuration(float* seconds) override;
  // SDL cannot tell: false.
  bool IsOtherAudioPlaying() override { return false; }

  // The open device (0 when none), and how many devices were opened so far.
  std::uint32_t DeviceId() const { return device_.load(); }
  std::int32_t DevicesOpened() const { return opened_; }
  // Frames the device has asked for since the backend was made.
  std::int64_t FramesRendered() const { return frames_.load(); }
  // Waits until the device has asked for `frames` frames in all; false when the timeout passed
  // first (the device plays in real time).
  bool WaitForFrames(std::int64_t frames, std::chrono::milliseconds timeout);

 private:
  static void Callback(void* self, std::uint8_t* stream, int length);
  static int OnEvent(void* self, SDL_Event* event);

  std::atomic<std::uint32_t> device_{0};
  std::atomic<pell::AudioRenderCallback> render_{nullptr};
  std::atomic<pell::DriverInterface*> driver_{nullptr};
  std::atomic<std::int64_t> frames_{0};
  std::mutex framesMutex_;
  std::condition_variable framesChanged_;
  std::int32_t opened_ = 0;
  int obtainedSamples_ = 0;
  int obtainedFrequency_ = 0;
  bool watching_ = false;
};

// The factory to install with pell::SetAudioOutputBackendFactory on the desktop (no context).
pell::PellUnique<pell::AudioOutputBackend> SdlAudioBackendFactory(void* context);

// Whether SDL can open the default audio device for the stream the backend asks for: the device is
// opened and closed again. False on a machine without a sound device (or when SDL's audio does not
// start), with SDL's reason in `why`.
bool SdlAudioDeviceAvailable(std::string& why);

}  // namespace host
