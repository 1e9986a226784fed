#pragma once
// An audio output that plays nothing: it renders when pulled. Tests pull callbacks of the size
// they choose and read what was rendered; headless runs pull one frame's worth of output per
// stepped frame, so the mix advances with the frames. What it rendered can be kept and written
// to a WAV file. It can also be made to fail its starts, or to report that another program plays
// audio, so the driver's retries can be driven.
#include <cstdint>
#include <mutex>

#include "pell_audio_output_backend.h"
#include "pell_memory.h"

namespace pell {

class AudioCaptureBackend;

// How a capture backend behaves from its creation on.
struct AudioCaptureSettings {
  // The I/O buffer duration it reports; 0 or less: it reports none.
  float ioBufferDuration = 1024.0f / 44100.0f;
  // This many starts fail (set-ups that end in a start count too).
  std::int32_t failStarts = 0;
  bool otherAudioPlaying = false;
  // Keeps everything rendered (for WriteWav and Recorded).
  bool record = false;
  // A callback of this many frames arrives while the unit is being started (0: none), as a
  // device's own thread may call back before the start returns.
  std::int32_t pullInsideStart = 0;
};

// The factory's context: the settings of the backends it makes, and the one made last, for the
// test or the program to pull from (cleared when that backend is destroyed).
struct AudioCaptureSlot {
  AudioCaptureSettings settings;
  AudioCaptureBackend* backend = nullptr;
};

// The factory to install with SetAudioOutputBackendFactory; `slot` (an AudioCaptureSlot) may be null.
PellUnique<AudioOutputBackend> AudioCaptureBackendFactory(void* slot);

class AudioCaptureBackend final : public AudioOutputBackend {
 public:
  explicit AudioCaptureBackend(const AudioCaptureSettings& settings, AudioCaptureSlot* slot = nullptr);
  ~AudioCaptureBackend() override;
  AudioCaptureBackend(const AudioCaptureBackend&) = delete;
  AudioCaptureBackend& operator=(const AudioCaptureBackend&) = delete;

  bool Setup(AudioRenderCallback render, DriverInterface* driver) override;
  bool Start() override;
  void Stop() override;
  void Dispose() override;
  bool GetIOBufferDuration(float* seconds) override;
  bool IsOtherAudioPlaying() override;

  // One callback of `frames` frames while the unit runs; the frames rendered (0 while it does not
  // run, and then LastPull is empty).
  std::int32_t Pull(std::int32_t frames);
  // Pulls `seconds` of output in callbacks of at most `callbackFrames` frames, carrying the
  // fraction of a frame to the next call; the frames rendered.
  std::int32_t PullSeconds(double seconds, std::int32_t callbackFrames = 1024);
  // The interleaved stereo samples of the last callback, and their frame count.
  const std::int16_t* LastPull() const { return pulled_.Data(); }
  std::int32_t LastPullFrames() const { return lastFrames_; }

  // Everything rendered while recording, interleaved stereo.
  const std::int16_t* Recorded() const { return recorded_.Data(); }
  std::int64_t RecordedFrames() const { return static_cast<std::int64_t>(recorded_.Size() / 2); }
  // Writes what was recorded as a 44 100 Hz 16-bit stereo WAV file; false when it cannot.
  bool WriteWav(const char* path);

  void FailStarts(std::int32_t count);
  void SetOtherAudioPlaying(bool playing);

  bool IsRunning();
  std::int32_t Setups();
  std::int32_t StartAttempts();
  std::int32_t Disposes();

 private:
  // One callback into pulled_ (state mutex held).
  std::int32_t RenderLocked(std::int32_t frames);

  std::mutex mutex_;  // held around each callback, as a device holds its lock
  AudioCaptureSettings settings_;
  AudioCaptureSlot* slot_;
  AudioRenderCallback render_ = nullptr;
  DriverInterface* driver_ = nullptr;
  bool setUp_ = false;
  bool running_ = false;
  std::int32_t setups_ = 0;
  std::int32_t startAttempts_ = 0;
  std::int32_t stops_ = 0;
  std::int32_t disposes_ = 0;
  double pendingFrames_ = 0.0;
  PellArray<std::int16_t> pulled_;
  std::int32_t lastFrames_ = 0;
  PellArray<std::int16_t> recorded_;
};

}  // namespace pell
