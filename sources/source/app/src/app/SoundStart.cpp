#include "app/SoundStart.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Sound/GameSound.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundFileHooks.h"
#include "Sound/SoundMgr.h"
#include "core/Log.h"
#include "host/SdlAudioBackend.h"
#include "pell.h"
#include "pell_audio_capture_backend.h"

namespace app {
namespace {
// The headless output's backend slot: it outlives every engine (the game may end its sound manager,
// and with it the engine and the backend, after this object is gone).
pell::AudioCaptureSlot& Capture() {
  static pell::AudioCaptureSlot slot;
  return slot;
}
}  // namespace

SoundStart::SoundStart(bool headless) : headless_(headless) {
  pell::PellSetMemoryHooks(SoundMgr::MemoryHooks());
  // A window on a machine without a sound device plays on the capture backend, whose output is
  // thrown away: one line says so, instead of the engine failing to start and every sound failing.
  std::string why;
  if (!headless_ && !host::SdlAudioDeviceAvailable(why)) {
    silent_ = true;
    KIV_LOG(kiv::kLogWarning, "[Host] no audio device (%s): the sound plays silently", why.c_str());
  }
  if (headless_ || silent_) {
    pell::SetAudioOutputBackendFactory(&pell::AudioCaptureBackendFactory, &Capture());
    pell::GetPellEngine()->SetStartsThreads(false);
  } else {
    pell::SetAudioOutputBackendFactory(&host::SdlAudioBackendFactory, nullptr);
  }
}

SoundStart::~SoundStart() {
  if (headless_) KIV_LOG(kiv::kLogInfo72, "[Host] sound output peak %d", peak_);
  music_.reset();
  manager_.reset();
}

void SoundStart::Start() {
  SoundMgr* sound = SoundMgr::Instance();
  if (!sound) {
    manager_ = std::make_unique<SoundMgr>();
    manager_->Init(3, SoundFileHooks::Table());
    if (!manager_->InitDescriptorManager("setup.pellpack", 2) ||
        manager_->LoadSoundPack("base_sounds.pellpack").IsEmpty()) {
      return;
    }
    sound = manager_.get();
  }
  if (!MusicChannel::Instance()) music_ = std::make_unique<MusicChannel>();
  GameSound::Play(*sound, kSound, nullptr, 0.0f);
  MusicChannel::Instance()->PushTrack(kMusic, false, 0.0f);
  KIV_LOG(kiv::kLogInfo72, "[Host] sound: playing '%s' and the music track '%s'", kSound, kMusic);
}

void SoundStart::Frame(double seconds) {
  if (SoundMgr* sound = SoundMgr::Instance()) sound->Update();
  if (!headless_ && !silent_) return;
  pell::PellEngine* engine = pell::GetPellEngine();
  engine->RunSourceStep();
  engine->RunEmitterStep();
  if (pell::AudioCaptureBackend* backend = Capture().backend) {
    const std::int32_t frames = backend->PullSeconds(seconds);
    // The last callback's samples stand for the frame's output.
    const std::int16_t* samples = backend->LastPull();
    for (std::int32_t i = 0; samples && frames > 0 && i < 2 * backend->LastPullFrames(); ++i) {
      peak_ = std::max(peak_, std::abs(static_cast<int>(samples[i])));
    }
  }
}

}  // namespace app
