/*
 * Renders sound only when a caller asks for it: Pull and PullSeconds run the callback given to
 * Setup on the caller's own thread. Setup must come before Start, and pulls give 0 frames until
 * Start succeeds and again after Stop or Dispose. One mutex guards the state and stays held during
 * the callback, so the callback must not call a method here that locks it. Recorded samples gather
 * across restarts until WriteWav saves them.
 */
#include "pell_audio_capture_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pell {
namespace {

constexpr char kFile[] = "pell_audio_capture_backend";
constexpr std::int32_t kRate = 44100;

// Least significant byte first whatever the machine's order, as WAV needs: 44100 (0xAC44) becomes
// 44 AC.
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

}  // namespace

PellUnique<AudioOutputBackend> AudioCaptureBackendFactory(void* slot) {
  auto* capture = static_cast<AudioCaptureSlot*>(slot);
  return PellMakeUnique<AudioCaptureBackend>(PELL_SITE(kFile, "AudioCaptureBackendFactory"),
                                             capture ? capture->settings : AudioCaptureSettings{}, capture);
}

AudioCaptureBackend::AudioCaptureBackend(const AudioCaptureSettings& settings, AudioCaptureSlot* slot)
    : settings_(settings), slot_(slot) {
  if (slot_) slot_->backend = this;
}

AudioCaptureBackend::~AudioCaptureBackend() {
  // The slot may already point to a backend made later, which must stay reachable.
  if (slot_ && slot_->backend == this) slot_->backend = nullptr;
}

bool AudioCaptureBackend::Setup(AudioRenderCallback render, DriverInterface* driver) {
  std::lock_guard<std::mutex> lock(mutex_);
  render_ = render;
  driver_ = driver;
  running_ = false;
  setUp_ = true;
  ++setups_;
  return true;
}

bool AudioCaptureBackend::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!setUp_) return false;
  ++startAttempts_;
  // With failStarts at 2, two starts return false and the third runs; each counts as an attempt.
  if (settings_.failStarts > 0) {
    --settings_.failStarts;
    return false;
  }
  running_ = true;
  // The mutex is already held, so Pull would lock it twice; running_ must be set first or nothing
  // renders.
  if (settings_.pullInsideStart > 0) RenderLocked(settings_.pullInsideStart);
  return true;
}

void AudioCaptureBackend::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  ++stops_;
}

void AudioCaptureBackend::Dispose() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!setUp_) return;
  running_ = false;
  setUp_ = false;
  render_ = nullptr;
  driver_ = nullptr;
  ++disposes_;
}

bool AudioCaptureBackend::GetIOBufferDuration(float* seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Written as a negation so that NaN is refused too.
  if (!seconds || !(settings_.ioBufferDuration > 0.0f)) return false;
  *seconds = settings_.ioBufferDuration;
  return true;
}

bool AudioCaptureBackend::IsOtherAudioPlaying() {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_.otherAudioPlaying;
}

std::int32_t AudioCaptureBackend::RenderLocked(std::int32_t frames) {
  // Cleared before the checks, so a refused pull never leaves the previous frame count behind.
  lastFrames_ = 0;
  if (!running_ || !render_ || frames <= 0) return 0;
  const std::size_t samples = static_cast<std::size_t>(frames) * 2;
  if (!pulled_.Reserve(samples)) return 0;
  // A frame is two 16-bit samples: 1024 frames are 2048 samples and 4096 bytes. The callback's
  // result is ignored.
  render_(driver_, pulled_.Data(), frames * 4);
  lastFrames_ = frames;
  if (settings_.record) recorded_.Append(pulled_.Data(), samples);
  return frames;
}

std::int32_t AudioCaptureBackend::Pull(std::int32_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  return RenderLocked(frames);
}

std::int32_t AudioCaptureBackend::PullSeconds(double seconds, std::int32_t callbackFrames) {
  if (!(seconds > 0.0) || callbackFrames <= 0) return 0;
  std::int64_t frames;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // At 1/64 s a call this adds 689.0625 frames: 689 are due now, and the sixteenth call gives
    // 690. Frames due while the unit is stopped are used up, not made up later.
    pendingFrames_ += seconds * kRate;
    frames = static_cast<std::int64_t>(std::floor(pendingFrames_));
    pendingFrames_ -= static_cast<double>(frames);
  }
  std::int32_t rendered = 0;
  while (frames > 0) {
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(frames, callbackFrames));
    // Pull takes the mutex itself, hence the closed scope above. With callbacks of 256, 689 frames
    // go as 256, 256 and 177.
    rendered += Pull(n);
    frames -= n;
  }
  return rendered;
}

bool AudioCaptureBackend::WriteWav(const char* path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!path) return false;
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(recorded_.Size()) * 2;
  // The size field has 32 bits and must hold the data plus 36 header bytes; checked before the
  // file is created.
  if (dataBytes > 0xFFFFFFFFull - 36) return false;
  std::uint8_t header[44];
  std::memcpy(header, "RIFF", 4);
  // Counts all that follows this field: the 44-byte header less its first 8 bytes.
  Put32(header + 4, static_cast<std::uint32_t>(36 + dataBytes));
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);  // PCM
  Put16(header + 22, 2);
  Put32(header + 24, kRate);
  Put32(header + 28, kRate * 4);
  Put16(header + 32, 4);
  Put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, static_cast<std::uint32_t>(dataBytes));
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
  std::uint8_t chunk[4096];
  std::size_t at = 0;
  while (ok && at < recorded_.Size()) {
    std::size_t n = 0;
    for (; n < sizeof(chunk) / 2 && at < recorded_.Size(); ++n, ++at) {
      Put16(chunk + 2 * n, static_cast<std::uint16_t>(recorded_[at]));
    }
    ok = std::fwrite(chunk, 1, 2 * n, file) == 2 * n;
  }
  // Closing comes first in the test so the file is closed even after a failed write, and a failed
  // final flush is reported.
  return std::fclose(file) == 0 && ok;
}

void AudioCaptureBackend::FailStarts(std::int32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces what is left of the count rather than adding to it.
  settings_.failStarts = count;
}

void AudioCaptureBackend::SetOtherAudioPlaying(bool playing) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.otherAudioPlaying = playing;
}

bool AudioCaptureBackend::IsRunning() {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

std::int32_t AudioCaptureBackend::Setups() {
  std::lock_guard<std::mutex> lock(mutex_);
  return setups_;
}

std::int32_t AudioCaptureBackend::StartAttempts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return startAttempts_;
}

std::int32_t AudioCaptureBackend::Disposes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return disposes_;
}

}  // namespace pell
