/*
 * Plays the mixed 16-bit stereo through an audio backend and keeps that output alive across failed
 * starts, interruptions, suspends and resets. The backend's callback thread pulls sound through
 * RenderCallback and Render, which cuts calls of varying length out of fixed-size mixed blocks.
 * Suspend, Resume, RequestReset and the interruption listener mostly set flags; Update, called
 * regularly with the elapsed time, acts on them and does the retries. The driver mutex guards this
 * state, and busy_ tells a waiting callback to give up while the unit is being started or stopped.
 */
#include "pell_driver_iphone_remoteio.h"

#include <algorithm>
#include <cstring>

#include "pell_clock.h"

namespace pell {
namespace {

constexpr char kFile[] = "pell_driver_iphone_remoteio";
// Failed set-ups and failed starts share this limit. A success does not lower the count; only a
// reset clears it, so after six failures Update stops trying until then.
constexpr std::int32_t kMaxFailedAttempts = 6;
// 1.0 in Q14, used both for one frame of readPosition_ and for full gain in the fades.
constexpr std::int32_t kUnit = 16384;

// The driver whose unit started, for the interruption listener.
std::atomic<DriverIPhoneRemoteIO*> g_current{nullptr};

}  // namespace

// Returns null without a backend or memory. A driver whose unit failed to start is still returned,
// because Update tries the set-up again.
PellUnique<DriverInterface> CreateDriver() {
  PellUnique<AudioOutputBackend> backend = MakeAudioOutputBackend();
  if (!backend) return nullptr;
  auto* driver = PellNew<DriverIPhoneRemoteIO>(PELL_SITE(kFile, "CreateDriver"), std::move(backend));
  if (!driver) return nullptr;
  driver->Init(0);
  return PellUnique<DriverInterface>(driver);
}

DriverIPhoneRemoteIO::DriverIPhoneRemoteIO(PellUnique<AudioOutputBackend> backend) : backend_(std::move(backend)) {}

DriverIPhoneRemoteIO::~DriverIPhoneRemoteIO() {
  Shutdown();
  DriverIPhoneRemoteIO* self = this;
  // Clears the pointer only if it still names this driver, so a later driver that has taken its
  // place stays registered.
  g_current.compare_exchange_strong(self, nullptr);
}

void DriverIPhoneRemoteIO::Init(std::int32_t) {
  ScopedLock lock(DriverMutex());
  InitOutputUnlocked();
}

// Runs with the driver mutex held, from Init and from a reset in Update. An existing block is
// kept, so a new output period changes the block length only after StopAndFreeUnlocked has freed
// it.
void DriverIPhoneRemoteIO::InitOutputUnlocked() {
  InitUnlocked();
  InitMixRate();
  SetDefaultParameters();
  if (needsInit_) SetupSessionAndUnit();
  float seconds = 0.0f;
  if (!backend_ || !backend_->GetIOBufferDuration(&seconds)) seconds = 0.0f;
  seconds = SetOutputPeriod(seconds);
  if (!block_) {
    // Blocks of the I/O buffer's length, in whole 16-frame steps.
    const std::int32_t frames = static_cast<std::int32_t>(seconds * static_cast<float>(mixRate_));
    // Rounds up to a multiple of 16: a 5 ms period gives 220 frames, and (220 + 15) / 16 * 16 =
    // 224.
    blockFrames_ = std::max(16, (frames + 15) / 16 * 16);
    block_ =
        static_cast<std::int16_t*>(PellAlloc(static_cast<std::size_t>(blockFrames_) * 4, 0, kFile, "_Init", __LINE__));
    blockBytes_ = block_ ? blockFrames_ * 4 : -1;
    // Empty, so the first render mixes a block.
    readPosition_ = static_cast<std::int64_t>(blockFrames_) * kUnit;
  }
}

void DriverIPhoneRemoteIO::SetupSessionAndUnit() {
  busy_ = true;
  // Failure is assumed first: an early return leaves startFailed_ and needsInit_ set, and Update
  // takes the set-up as failed from needsInit_.
  startFailed_ = true;
  if (!backend_) return;
  if (IsActiveUnlocked()) {
    SetActiveUnlocked(false);
    backend_->Dispose();
  }
  // The category (ambient, mixing with other audio), the preferred rate and the session's
  // activation have nothing to set on this platform; the stream is 44 100 Hz whatever the
  // hardware runs at.
  if (!backend_->Setup(&DriverIPhoneRemoteIO::RenderCallback, this)) return;
  if (!backend_->Start()) {
    backend_->Dispose();
    return;
  }
  busy_ = false;
  needsInit_ = false;
  startFailed_ = false;
  SetActiveUnlocked(true);
  // Published only after a successful start, so the interruption listener does not find a driver
  // whose first set-up failed.
  g_current.store(this);
}

// Restarts a unit that is already set up. Success asks for a fade-in so the sound does not jump
// in; failure counts as an attempt, and Update tries again a second later.
void DriverIPhoneRemoteIO::StartUnit() {
  busy_ = true;
  retryTimer_ = 0.0f;
  const bool started = backend_ && backend_->Start();
  busy_ = false;
  if (!started) {
    startFailed_ = true;
    ++failedAttempts_;
    return;
  }
  startFailed_ = false;
  fadeInRequested_ = true;
}

void DriverIPhoneRemoteIO::StopUnit() {
  busy_ = true;
  if (backend_) backend_->Stop();
  busy_ = false;
}

// Clears the whole interruption state before starting. If the start fails, Update is therefore
// back in its retry branch instead of waiting for an interruption to end.
void DriverIPhoneRemoteIO::Reactivate() {
  interrupted_ = false;
  interruptionEnded_ = false;
  resumePending_ = false;
  interruptionDepth_ = 0;
  if (IsActiveUnlocked() && failedAttempts_ < kMaxFailedAttempts) StartUnit();
}

// The order matters: the unit is stopped and disposed before its buffers are freed, and busy_ is
// set first because stopping may wait for a callback that is itself waiting for the mutex held
// here.
void DriverIPhoneRemoteIO::StopAndFreeUnlocked() {
  if (IsActiveUnlocked()) {
    SetActiveUnlocked(false);
    busy_ = true;
    if (backend_) {
      backend_->Stop();
      backend_->Dispose();
    }
  }
  // No callback may see the buffers once they are freed.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  PellFree(block_);
  block_ = nullptr;
  blockBytes_ = 0;
  blockFrames_ = 0;
  PellFree(fakeFill_);
  fakeFill_ = nullptr;
  fakeFillFrames_ = 0;
}

void DriverIPhoneRemoteIO::ResetFields() {
  mixRate_ = 44100.0;
  readPosition_ = 0;
  fadeOutRequested_ = false;
  fadeInRequested_ = false;
  resetRequested_ = false;
  suspended_ = false;
  muted_ = false;
  busy_ = false;
  // Makes the InitOutputUnlocked that follows a reset build the unit anew.
  needsInit_ = true;
  startFailed_ = false;
  interrupted_ = false;
  interruptionEnded_ = false;
  resumePending_ = false;
  failedAttempts_ = 0;
  interruptionDepth_ = 0;
  retryTimer_ = 0.0f;
  resumeTimer_ = 0.0f;
  resumeTicks_ = 0;
}

void DriverIPhoneRemoteIO::Shutdown() {
  ScopedLock lock(DriverMutex());
  StopAndFreeUnlocked();
}

// The unit keeps running. The next rendered call fades out and mutes, and from then on nothing is
// mixed, so the sources stand still until Resume.
void DriverIPhoneRemoteIO::Suspend() {
  ScopedLock lock(DriverMutex());
  fadeOutRequested_ = true;
  suspended_ = true;
}

void DriverIPhoneRemoteIO::Resume() {
  ScopedLock lock(DriverMutex());
  fadeInRequested_ = true;
  if (interrupted_) {
    // The restart after the interruption then goes on as after its end.
    if (interruptionEnded_) resumePending_ = true;
    interruptionEnded_ = true;
  }
  suspended_ = false;
}

void DriverIPhoneRemoteIO::RequestReset() { resetRequested_ = true; }

void DriverIPhoneRemoteIO::Update(float seconds) {
  // Written as a negation so that NaN becomes 0 as well as negative times.
  if (!(seconds > 0.0f)) seconds = 0.0f;
  ScopedLock lock(DriverMutex());
  // A reset asked for while suspended or interrupted stays pending until both are over.
  if (resetRequested_ && !suspended_ && !interrupted_) {
    StopAndFreeUnlocked();
    ResetFields();
    InitOutputUnlocked();
    resetRequested_ = false;
  }
  if (IsActiveUnlocked() && (interruptionEnded_ || startFailed_ || needsInit_)) {
    // The unit is not playing: the mix advances as if it were heard.
    const std::int32_t frames = static_cast<std::int32_t>(std::min(seconds, 10.0f) * static_cast<float>(mixRate_));
    // Rounds up to a multiple of 16: 735 frames become 736. Zero frames give (-1 | 15) + 1 = 0,
    // and nothing is rendered.
    const std::int32_t rounded = ((frames - 1) | 15) + 1;
    if (rounded > 0) FakeFillBuffer(rounded);
  }
  if (!interruptionEnded_ || needsInit_) {
    retryTimer_ += seconds;
    if (failedAttempts_ < kMaxFailedAttempts) {
      // While other audio plays, the set-up is put off by another second without counting as a
      // failure.
      if (needsInit_ && retryTimer_ >= 1.0f) {
        // A new set-up only while no other program plays audio.
        if (!backend_ || !backend_->IsOtherAudioPlaying()) {
          SetupSessionAndUnit();
          // At the third failure the ambient category would be set again; nothing to set here.
          if (needsInit_) ++failedAttempts_;
        }
        retryTimer_ = 0.0f;
      } else if (IsActiveUnlocked() && startFailed_ && retryTimer_ >= 1.0f) {
        StartUnit();
      }
    }
  } else {
    resumeTimer_ += seconds;
    // The restart comes on the third tick, and a tick needs more than 0.5 s. With updates of 0.25
    // s a tick takes three updates, so the unit restarts after 2.25 s. One long update still
    // counts as a single tick.
    if (resumeTimer_ > 0.5f) {
      resumeTimer_ = 0.0f;
      if (++resumeTicks_ > 2) {
        resumeTicks_ = 0;
        Reactivate();
      }
    }
  }
}

// State 1 begins an interruption and 0 ends it; other values are ignored. An end normally only
// sets a flag, and the restart is left to the timer in Update.
void DriverIPhoneRemoteIO::InterruptionListener(std::uint32_t state) {
  DriverIPhoneRemoteIO* driver = g_current.load();
  if (!driver || state > 1) return;
  ScopedLock lock(driver->DriverMutex());
  if (state == 1) {
    driver->resumeTicks_ = 0;
    if (driver->interrupted_) {
      // Counts only the begins nested inside the first one; the unit has already been dealt with.
      ++driver->interruptionDepth_;
      return;
    }
    driver->interrupted_ = true;
    driver->resumeTimer_ = 0.0f;
    if (driver->IsActiveUnlocked() && !driver->startFailed_) driver->StopUnit();
    return;
  }
  driver->interruptionEnded_ = true;
  if (!driver->interrupted_) {
    // An end without a begin.
    if (driver->IsActiveUnlocked() && !driver->startFailed_) driver->StopUnit();
    driver->resumeTicks_ = 0;
    driver->resumeTimer_ = 0.0f;
  }
  if (driver->resumePending_) {
    // Example: two begins make the depth 1, an end and then Resume set resumePending_, and the
    // second end finds depth 1 and restarts at once, unless Update has done so before.
    if (driver->interruptionDepth_-- == 1) driver->Reactivate();
  }
}

std::int32_t DriverIPhoneRemoteIO::RenderCallback(void* reference, void* buffer, std::int32_t bytes) {
  if (!buffer || bytes <= 0) return 0;
  auto* driver = static_cast<DriverIPhoneRemoteIO*>(static_cast<DriverInterface*>(reference));
  if (!driver) {
    std::memset(buffer, 0, static_cast<std::size_t>(bytes));
    return 0;
  }
  while (!driver->DriverMutex().TryLock()) {
    // The driver is starting or stopping the unit, which may wait for this callback: give up.
    if (driver->busy_) {
      std::memset(buffer, 0, static_cast<std::size_t>(bytes));
      return 0;
    }
    PellSleepMs(1);
  }
  const std::int32_t frames = bytes / 4;
  driver->Render(static_cast<std::int16_t*>(buffer), frames);
  // A trailing partial frame is silence.
  std::memset(static_cast<std::uint8_t*>(buffer) + frames * 4, 0, static_cast<std::size_t>(bytes - frames * 4));
  driver->DriverMutex().Unlock();
  return 0;
}

// Needs the driver mutex. With blocks of 1024 frames and none left over, a call for 1500 copies
// 1024, mixes again and copies 476; the next call goes on at frame 476.
void DriverIPhoneRemoteIO::Render(std::int16_t* out, std::int32_t frames) {
  if (frames <= 0) return;
  if (!IsActiveUnlocked() || muted_) {
    std::memset(out, 0, static_cast<std::size_t>(frames) * 4);
    // The fade-in happens on the next call.
    if (fadeInRequested_) muted_ = false;
    return;
  }
  if (!block_) {
    std::memset(out, 0, static_cast<std::size_t>(frames) * 4);
    return;
  }
  const std::int64_t end = static_cast<std::int64_t>(blockFrames_) * kUnit;
  std::int32_t done = 0;
  while (done < frames) {
    if (readPosition_ >= end) {
      FillBufferUnlocked(block_, blockFrames_);
      readPosition_ &= kUnit - 1;
    }
    const std::int32_t at = static_cast<std::int32_t>(readPosition_ >> 14);
    const std::int32_t n = std::min(blockFrames_ - at, frames - done);
    std::memcpy(out + 2 * done, block_ + 2 * at, static_cast<std::size_t>(n) * 4);
    readPosition_ += static_cast<std::int64_t>(n) * kUnit;
    done += n;
  }
  // For 512 frames the step is 32: a fade-in runs from 0 to 16352, a fade-out from 16384 down to
  // 32.
  const std::int32_t step = kUnit / frames;
  // Fade-in wins and drops a waiting fade-out, so a Suspend undone by Resume before the next
  // render does not mute.
  if (fadeInRequested_) {
    fadeInRequested_ = false;
    fadeOutRequested_ = false;
    for (std::int32_t i = 0; i < frames; ++i) {
      const std::int32_t g = i * step;
      out[2 * i] = static_cast<std::int16_t>((out[2 * i] * g) >> 14);
      out[2 * i + 1] = static_cast<std::int16_t>((out[2 * i + 1] * g) >> 14);
    }
  } else if (fadeOutRequested_) {
    fadeOutRequested_ = false;
    for (std::int32_t i = 0; i < frames; ++i) {
      const std::int32_t g = kUnit - i * step;
      out[2 * i] = static_cast<std::int16_t>((out[2 * i] * g) >> 14);
      out[2 * i + 1] = static_cast<std::int16_t>((out[2 * i + 1] * g) >> 14);
    }
    muted_ = true;
  }
}

// Renders into a scratch buffer nobody hears, which moves the sources and the shared read position
// on and also uses up fade requests. The buffer only grows; after a failed allocation its size is
// 0, so the next call tries again.
void DriverIPhoneRemoteIO::FakeFillBuffer(std::int32_t frames) {
  if (frames > fakeFillFrames_) {
    PellFree(fakeFill_);
    fakeFill_ = static_cast<std::int16_t*>(
        PellAlloc(static_cast<std::size_t>(frames) * 4, 0, kFile, "_FakeFillBuffer", __LINE__));
    fakeFillFrames_ = fakeFill_ ? frames : 0;
  }
  if (!fakeFill_) return;
  Render(fakeFill_, frames);
}

std::int32_t DriverIPhoneRemoteIO::GetBlockFrames() {
  ScopedLock lock(DriverMutex());
  return block_ ? blockFrames_ : 0;
}

std::int32_t DriverIPhoneRemoteIO::GetFailedAttempts() {
  ScopedLock lock(DriverMutex());
  return failedAttempts_;
}

}  // namespace pell
