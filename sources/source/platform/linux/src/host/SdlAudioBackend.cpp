/*
 * Plays the sound driver's output through one SDL device at a time. Setup opens the device paused,
 * Start and Stop unpause and pause it, and Dispose closes it. SDL runs Callback on its own thread,
 * which is why the device, the driver, the render function and the frame count are atomic. A lost
 * device is handled by asking the driver for a reset, which leads back to Setup.
 */
#include "host/SdlAudioBackend.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <SDL.h>

#include <cstring>

#include "core/Log.h"
#include "pell_driver.h"

namespace host {
namespace {

constexpr int kRate = 44100;
constexpr int kSamples = 1024;

SDL_AudioSpec WantedSpec(SDL_AudioCallback callback, void* userdata) {
  SDL_AudioSpec wanted;
  std::memset(&wanted, 0, sizeof(wanted));
  wanted.freq = kRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kSamples;
  wanted.callback = callback;
  wanted.userdata = userdata;
  return wanted;
}

// SDL's audio, started once per process (it is never shut down again).
bool InitAudio() { return SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0; }

void Silence(void*, std::uint8_t* stream, int length) { std::memset(stream, 0, static_cast<std::size_t>(length)); }

}  // namespace

bool SdlAudioDeviceAvailable(std::string& why) {
#if defined(__SANITIZE_ADDRESS__)
  // What SDL and the sound system's libraries allocate while starting is theirs to keep.
  __lsan::ScopedDisabler sdlOwned;
#endif
  if (!InitAudio()) {
    why = SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted = WantedSpec(&Silence, nullptr);
  SDL_AudioSpec obtained;
  std::memset(&obtained, 0, sizeof(obtained));
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    why = SDL_GetError();
    return false;
  }
  SDL_CloseAudioDevice(device);
  return true;
}

pell::PellUnique<pell::AudioOutputBackend> SdlAudioBackendFactory(void*) {
  return pell::PellMakeUnique<SdlAudioBackend>(PELL_SITE("SdlAudioBackend", "SdlAudioBackendFactory"));
}

SdlAudioBackend::SdlAudioBackend() = default;

// The device is closed first, which ends the callbacks into this object; the event watch holds the
// same raw pointer and must go too.
SdlAudioBackend::~SdlAudioBackend() {
  Dispose();
  if (watching_) SDL_DelEventWatch(&SdlAudioBackend::OnEvent, this);
}

bool SdlAudioBackend::Setup(pell::AudioRenderCallback render, pell::DriverInterface* driver) {
  Dispose();
#if defined(__SANITIZE_ADDRESS__)
  // What SDL and the sound system's libraries allocate while starting is theirs to keep.
  __lsan::ScopedDisabler sdlOwned;
#endif
  if (!InitAudio()) {
    KIV_LOG(kiv::kLogError, "[Host] no audio: %s", SDL_GetError());
    return false;
  }
  // Both are stored before the device opens, so the first callback already finds them.
  render_ = render;
  driver_ = driver;
  // The watch outlives Dispose and is added once; another one per Setup would report a removal
  // several times.
  if (!watching_) {
    SDL_AddEventWatch(&SdlAudioBackend::OnEvent, this);
    watching_ = true;
  }
  SDL_AudioSpec wanted = WantedSpec(&SdlAudioBackend::Callback, this);
  SDL_AudioSpec obtained;
  std::memset(&obtained, 0, sizeof(obtained));
  // Opened paused: the driver starts it.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    KIV_LOG(kiv::kLogError, "[Host] cannot open the audio device: %s", SDL_GetError());
    return false;
  }
  ++opened_;
  obtainedSamples_ = obtained.samples;
  obtainedFrequency_ = obtained.freq;
  device_ = device;
  return true;
}

bool SdlAudioBackend::Start() {
  const SDL_AudioDeviceID device = device_;
  if (device == 0) return false;
  SDL_PauseAudioDevice(device, 0);
  return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING;
}

void SdlAudioBackend::Stop() {
  const SDL_AudioDeviceID device = device_;
  if (device != 0) SDL_PauseAudioDevice(device, 1);
}

void SdlAudioBackend::Dispose() {
  // The id is swapped for zero before closing, so a repeated call closes nothing twice and OnEvent
  // no longer matches the old device.
  const SDL_AudioDeviceID device = device_.exchange(0);
  if (device != 0) SDL_CloseAudioDevice(device);
}

bool SdlAudioBackend::GetIOBufferDuration(float* seconds) {
  if (!seconds) return false;
  // With the wanted values, 1024 / 44100 gives about 0.023 seconds.
  if (device_ != 0 && obtainedSamples_ > 0 && obtainedFrequency_ > 0) {
    *seconds = static_cast<float>(obtainedSamples_) / static_cast<float>(obtainedFrequency_);
  } else {
    *seconds = static_cast<float>(kSamples) / static_cast<float>(kRate);
  }
  return true;
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int length) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  const pell::AudioRenderCallback render = backend->render_;
  if (render) {
    render(backend->driver_.load(), stream, length);
  } else {
    // SDL does not clear the buffer beforehand, so without a render function it must be filled
    // with silence here.
    std::memset(stream, 0, static_cast<std::size_t>(length));
  }
  {
    // Although the count is atomic, it changes under the mutex: otherwise a waiter could test it,
    // miss the notification and sleep on until its timeout.
    std::lock_guard<std::mutex> lock(backend->framesMutex_);
    // A frame is two channels of two bytes, so a buffer of 4096 bytes counts as 1024 frames.
    backend->frames_ += length / 4;
  }
  backend->framesChanged_.notify_all();
}

bool SdlAudioBackend::WaitForFrames(std::int64_t frames, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(framesMutex_);
  return framesChanged_.wait_for(lock, timeout, [&] { return frames_.load() >= frames; });
}

int SdlAudioBackend::OnEvent(void* self, SDL_Event* event) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  if (event->type == SDL_AUDIODEVICEREMOVED && !event->adevice.iscapture && backend->device_ != 0 &&
      event->adevice.which == backend->device_) {
    // Reset on the driver's next update: it opens the default device again.
    if (pell::DriverInterface* driver = backend->driver_) driver->RequestReset();
  }
  // SDL ignores what an event watch returns.
  return 1;
}

}  // namespace host
