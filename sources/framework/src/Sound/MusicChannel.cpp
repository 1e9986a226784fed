/*
 * Keeps a stack of named emitters whose back is the current music, and drives the engine so that
 * the tracks below it wait. Methods that touch the stack lock the channel's mutex and hand over to
 * the Locked helpers, which expect it to be held and so can call each other without locking a
 * non-recursive mutex twice. A track pushed with popOnStop gets OnTrackEvent as its callback,
 * which reaches the channel through the global pointer and pops the stack on the stop.
 */
#include "Sound/MusicChannel.h"

#include "Sound/GameSound.h"
#include "Sound/Sound.h"
#include "Sound/SoundMgr.h"

namespace {
// Guards the instance pointer: the event hook holds it while it uses the channel, so a channel
// being destroyed waits for a hook already under way. Taken before a channel's own mutex.
std::mutex g_channelMutex;
MusicChannel* g_channel = nullptr;
}  // namespace

MusicChannel::MusicChannel() {
  std::lock_guard<std::mutex> lock(g_channelMutex);
  g_channel = this;
}

MusicChannel::~MusicChannel() {
  std::lock_guard<std::mutex> lock(g_channelMutex);
  // A channel constructed later has already taken over the pointer, and then it must stay.
  if (g_channel == this) g_channel = nullptr;
}

MusicChannel* MusicChannel::Instance() {
  std::lock_guard<std::mutex> lock(g_channelMutex);
  return g_channel;
}

kiv::String MusicChannel::GetCurrentTrack() {
  std::lock_guard<std::mutex> lock(mutex_);
  return tracks_.empty() ? kiv::String() : tracks_.back().name;
}

std::size_t MusicChannel::GetTrackCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return tracks_.size();
}

void MusicChannel::PushTrack(const kiv::String& name, bool popOnStop, float fade) {
  std::lock_guard<std::mutex> lock(mutex_);
  const kiv::String current = tracks_.empty() ? kiv::String() : tracks_.back().name;
  // On an empty stack current is "", so pushing an empty name matches here and does nothing, since
  // ResumeLocked finds no track.
  if (current == name) {
    ResumeLocked(fade);
    return;
  }
  if (!tracks_.empty()) PauseLocked(0.0f);
  StartLocked(name, popOnStop, fade);
}

void MusicChannel::Play(const kiv::String& name, float fade) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (name.IsEmpty()) {
    StopAllLocked(0.0f);
    return;
  }
  if (!tracks_.empty() && tracks_.back().name == name) {
    ResumeLocked(fade);
    return;
  }
  // StopLocked in a loop would not do here, because it plays each track it uncovers.
  StopAllLocked(0.0f);
  StartLocked(name, false, fade);
}

void MusicChannel::StartLocked(const kiv::String& name, bool popOnStop, float fade) {
  pell::EmitterHandle emitter;
  if (SoundMgr* manager = SoundMgr::Instance()) emitter = GameSound::Play(*manager, name, nullptr, fade);
  tracks_.push_back({name, emitter});
  if (popOnStop && pell::GetPellEngine()->IsValid(emitter))
    Sound::SetCallback(emitter, &MusicChannel::OnTrackEvent, nullptr);
}

void MusicChannel::Pause(float fade) {
  std::lock_guard<std::mutex> lock(mutex_);
  PauseLocked(fade);
}

bool MusicChannel::IsCurrentPlaying() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tracks_.empty()) return false;
  pell::PellEngine* engine = pell::GetPellEngine();
  return engine && engine->IsPlaying(tracks_.back().emitter);
}

void MusicChannel::Resume(float fade) {
  std::lock_guard<std::mutex> lock(mutex_);
  ResumeLocked(fade);
}

void MusicChannel::Stop(float fade) {
  std::lock_guard<std::mutex> lock(mutex_);
  StopLocked(fade);
}

void MusicChannel::StopAll(float fade) {
  std::lock_guard<std::mutex> lock(mutex_);
  StopAllLocked(fade);
}

void MusicChannel::StopAllLocked(float fade) {
  while (!tracks_.empty()) {
    pell::GetPellEngine()->Stop(tracks_.back().emitter, fade);
    tracks_.pop_back();
  }
}

void MusicChannel::PauseLocked(float fade) {
  if (!tracks_.empty()) pell::GetPellEngine()->Pause(tracks_.back().emitter, fade);
}

void MusicChannel::ResumeLocked(float fade) {
  if (!tracks_.empty() && Sound::IsPaused(tracks_.back().emitter))
    pell::GetPellEngine()->Resume(tracks_.back().emitter, fade);
}

void MusicChannel::StopLocked(float fade) {
  if (tracks_.empty()) return;
  pell::PellEngine* engine = pell::GetPellEngine();
  engine->Stop(tracks_.back().emitter, fade);
  tracks_.pop_back();
  // The fade applies only to the track going out; the one below comes back without any.
  if (!tracks_.empty()) engine->Play(tracks_.back().emitter, 0.0f);
}

void MusicChannel::OnTrackEvent(pell::EmitterHandle* emitter, void*, std::int32_t event) {
  // Playing (1) and paused (2) lack this bit and return before a lock is taken.
  if ((event & 4) == 0) return;
  std::lock_guard<std::mutex> instance(g_channelMutex);
  MusicChannel* channel = g_channel;
  if (!channel) return;
  std::lock_guard<std::mutex> lock(channel->mutex_);
  // A jingle that was covered or already popped is not at the back, and its stop must not pop
  // another track. With A, jingle J and B on the stack, the stop of J leaves all three in place.
  const bool top = !channel->tracks_.empty() && channel->tracks_.back().emitter == *emitter;
  if (top) channel->StopLocked(0.0f);
}
