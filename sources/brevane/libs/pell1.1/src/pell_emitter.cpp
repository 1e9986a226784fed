/*
 * Runs one playing instance of a sound: commands record a requested state and aim a fade, and Step
 * brings the voice to that state and keeps it supplied with decoded data. An emitter is built
 * either over open cursors or with its load pending, and then Step opens the source first. A step
 * hands settings and gains to the voice, reads its state, feeds a buffer, carries out the request
 * and leaves a state change for TakeEvent. mutex_ guards state and cursors and is taken before
 * placementMutex_ where both are held. TearDown gives back the voice and cursors; the destructor
 * frees just the buffers.
 */
#include "pell_emitter.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "pell_interactive_music.h"
#include "pell_internal.h"

namespace pell {
namespace {

// The largest 32-bit signed value. Sizes are worked out in 64 bits and compared with it before
// they are narrowed.
constexpr std::int64_t kMaxEngineSize = 0x7FFFFFFF;

// The event code of a state: stopped or idle 4, playing 1, paused 2, anything else 0 (failed).
std::int32_t EventCode(std::int32_t state) {
  switch (state) {
    case kSourceInitial:
    case kSourceStopped:
      return kEmitterEventStopped;
    case kSourcePlaying:
      return kEmitterEventPlaying;
    case kSourcePaused:
      return kEmitterEventPaused;
    default:
      return kEmitterEventFailed;
  }
}

void Copy3(float* to, const float* from) { std::memcpy(to, from, 3 * sizeof(float)); }

}  // namespace

EmitterObj::EmitterObj(std::int64_t id, DataSourceObj* source, StreamInterface* stream, DecoderInterface* decoder,
                       StreamCursorInterface* streamCursor, DecoderCursorInterface* cursor,
                       DriverSourceInterface* voice, const EmitterParams& params, std::int32_t group,
                       std::uint32_t seed)
    : EngineObject(id),
      source_(source),
      stream_(stream),
      decoder_(decoder),
      streamCursor_(streamCursor),
      cursor_(cursor),
      voice_(voice),
      group_(group),
      bankIndex_(params.priorityBank),
      priority_(params.priority) {
  // The track has to be read before MakeBuffers, which derives the buffer size from it.
  if (cursor_) track_ = cursor_->GetTrackParams();
  voiceSettings_ = params.voiceSettings;
  // A failed emitter is still a complete object: Step returns at once for it and IsFinished
  // reports it for collection.
  if (!MakeBuffers()) failed_ = true;
  decoderType_ = decoder_ ? decoder_->GetDecoderType() : -1;
  ApplyParams(params);
  random_.Seed(seed);
}

EmitterObj::EmitterObj(std::int64_t id, DataSourceObj* source, DriverSourceInterface* voice, bool voiceReady,
                       const EmitterParams& params, std::int32_t group, std::uint32_t seed)
    : EngineObject(id),
      source_(source),
      voice_(voice),
      group_(group),
      bankIndex_(params.priorityBank),
      priority_(params.priority) {
  // No buffers are made here, because the track is unknown until OpenSource has a decoder cursor.
  loadPending_ = true;
  loadOnPlay_ = params.loadOnPlay;
  voiceReady_ = voiceReady;
  voiceSettings_ = params.voiceSettings;
  ApplyParams(params);
  random_.Seed(seed);
}

EmitterObj::~EmitterObj() { FreeBuffers(); }

// Called from both constructors, before a step can run. The gain, pitch and 3-D values are stored
// here; the voice receives them later, from Step.
void EmitterObj::ApplyParams(const EmitterParams& params) {
  randomGain_ = params.randomGain;
  randomGainMin_ = params.randomGainMinimum;
  randomGainMax_ = params.randomGainMaximum;
  gain_ = params.gain;
  gainFade_.Retarget(gain_, 0.0f);
  randomPitch_ = params.randomPitch;
  randomPitchMin_ = params.randomPitchMinimum;
  randomPitchMax_ = params.randomPitchMaximum;
  pitch_ = params.pitch;
  pitchFade_.Retarget(pitch_, 0.0f);
  loopRequested_ = params.loop;
  randomStart_ = params.randomStart;
  startDelay_ = params.startDelay;
  {
    ScopedLock lock(placementMutex_);
    // Three values in one field: -1 for a non-positional emitter, otherwise 1 for relative and 0
    // for not relative. Hand3d turns -1 into a relative source at the origin.
    placement_.relative = params.positional ? (params.relative != 0 ? 1 : 0) : -1;
    Copy3(placement_.position, params.position);
    Copy3(velocity_, params.velocity);
    Copy3(direction_, params.direction);
    placement_.referenceDistance = params.referenceDistance;
    placement_.maxDistance = params.maxDistance;
    placement_.rolloff = params.rolloffFactor;
    innerConeAngle_ = params.innerConeAngle;
    outerConeAngle_ = params.outerConeAngle;
    outerConeGain_ = params.outerConeGain;
    // With every flag raised, the first Hand3d sends the complete 3-D block rather than relying on
    // the voice's defaults.
    for (bool& changed : changed3d_) changed = true;
  }
  busPending_.Assign(params.busName ? params.busName : "master");
  stopOnResume_ = params.stopOnResume;
  startStateName_.Assign(params.startStateName);
  if (params.userRecord) userRecord_ = *params.userRecord;
  if (params.eventCallback) {
    eventCallback_ = params.eventCallback;
    eventUserData_ = params.eventUserData;
  }
}

bool EmitterObj::MakeBuffers() {
  if (!voice_ || !cursor_) return false;
  // Sizes from the track in 64 bits: a track whose buffer would not fit the engine's 32-bit sizes
  // gets none.
  const bool direct = voice_->AcceptsDirectBuffers() && cursor_->IsDirect();
  // A length below 1 ms counts as 1 ms. For 100 ms of 44100 Hz 16-bit stereo this gives 4410
  // samples and 4410 * 2 * 16 / 8 = 17640 bytes per buffer; a direct cursor is sized for the
  // entire track instead.
  const std::int64_t lengthMs = voiceSettings_.bufferLengthMs > 1 ? voiceSettings_.bufferLengthMs : 1;
  const std::int64_t samples = direct ? static_cast<std::int64_t>(track_.sampleCount)
                                      : static_cast<std::int64_t>(track_.sampleRate) * lengthMs / 1000;
  const std::int64_t bytes = samples * track_.channels * track_.bitsPerSample / 8;
  if (bytes < 1 || bytes > kMaxEngineSize) return false;
  bytesPerBuffer_ = static_cast<std::int32_t>(bytes);
  currentBuffer_ = 0;
  if (direct) {
    // The cursor lends its own memory: one empty entry.
    return buffers_.PushBack(Buffer{});
  }
  // The voice's own buffer count wins; the settings are used when it reports none, with at least
  // one buffer.
  std::int32_t count = voice_->GetBufferCount();
  if (count < 1) count = voiceSettings_.bufferCount > 1 ? voiceSettings_.bufferCount : 1;
  // The loop makes count + 1 buffers, so a count of 3 gives 4. The voice plays the memory in
  // place, so the spare lets the next buffer be decoded while count others are still queued.
  for (std::int32_t i = 0; i <= count; ++i) {
    void* data = PellAlloc(static_cast<std::size_t>(bytesPerBuffer_), 0, "pell_emitter", "MakeBuffers", __LINE__);
    if (!data) break;
    if (!buffers_.PushBack(Buffer{data, true})) {
      PellFree(data);
      break;
    }
  }
  // Running out of memory part of the way is accepted: the emitter works with the buffers it got
  // and fails only without any.
  return !buffers_.Empty();
}

void EmitterObj::FreeBuffers() {
  for (Buffer& buffer : buffers_) {
    if (buffer.owned) PellFree(buffer.data);
  }
  buffers_.Clear();
}

void EmitterObj::CloseCursors() {
  // The decoder cursor was created on the stream cursor, so it is destroyed first. Either may be
  // missing after a partly failed open.
  if (cursor_ && decoder_) decoder_->DestroyCursor(cursor_);
  cursor_ = nullptr;
  if (streamCursor_ && stream_) stream_->DestroyCursor(streamCursor_);
  streamCursor_ = nullptr;
}

void EmitterObj::TearDown(DriverInterface* driver) {
  // The lock keeps a step from using the voice or the cursors while they are taken away.
  ScopedLock lock(mutex_);
  // The voice goes first: it plays the buffers without copying them.
  if (voice_ && driver) driver->DestroyDriverSource(voice_);
  voice_ = nullptr;
  FreeBuffers();
  CloseCursors();
}

// Called by Step with the mutex held. A false result with the state unchanged means the source is
// not ready, and the next step tries again; a false result with kSourceFailed is final and lets
// IsFinished collect the emitter.
bool EmitterObj::OpenSource() {
  if (!source_ || !voice_) {
    state_ = kSourceFailed;
    return false;
  }
  StreamInterface* stream = nullptr;
  DecoderInterface* decoder = nullptr;
  if (!source_->GetStreamAndDecoder(&stream, &decoder)) {
    // Failed sources are destroyed with their emitters; pending ones are tried again next step.
    return false;
  }
  stream_ = stream;
  decoder_ = decoder;
  decoderType_ = decoder->GetDecoderType();
  streamCursor_ = stream->CreateNewCursor();
  cursor_ = streamCursor_ ? decoder->CreateNewCursor(streamCursor_) : nullptr;
  if (cursor_) {
    track_ = cursor_->GetTrackParams();
    // A voice created before the format was known is initialised now, ahead of MakeBuffers, which
    // asks it about direct buffers and its buffer count.
    if (!voiceReady_) {
      voice_->Init(track_, voiceSettings_);
      voiceReady_ = true;
    }
  }
  if (!cursor_ || !MakeBuffers()) {
    FreeBuffers();
    CloseCursors();
    state_ = kSourceFailed;
    return false;
  }
  return true;
}

bool EmitterObj::StopsOnResume() {
  ScopedLock lock(mutex_);
  return stopOnResume_;
}

// ---- commands ----

void EmitterObj::PrepareNativePlay() {
  ScopedLock lock(mutex_);
  if (!IsNative()) return;
  const bool paused = state_ == kSourcePaused;
  // A paused emitter keeps its position and its musical state. The reset also clears the pending
  // state name, so the start state has to be assigned after it.
  if (!paused && cursor_) NativeReset();
  if (!startStateName_.Empty() && !paused) pendingStateName_.Assign(startStateName_.CStr());
  // Native music loops by its own states.
  loopRequested_ = false;
}

void EmitterObj::StartAdmitted(float fade) {
  ScopedLock lock(mutex_);
  // Playing again over a sound that plays or waits to play starts it from the beginning: Step sees
  // the flag and resets the cursor.
  if (state_ == kSourcePlaying || requested_ == kSourcePlaying) restart_ = true;
  Start(fade);
}

// Expects the mutex to be held. After a pause request the fade climbs from its present level and
// the start delay is not repeated; otherwise the fade begins at 0 and the delay and the random
// start are armed anew.
void EmitterObj::Start(float fade) {
  if (requested_ == kSourcePaused) {
    playFade_.Retarget(1.0f, fade);
    requested_ = kSourcePlaying;
  } else {
    playFade_ = Fade(0.0f, 1.0f, fade);
    requested_ = kSourcePlaying;
    randomStartDone_ = false;
    delayRemaining_ = startDelay_;
  }
  if (randomGain_) {
    // Drawn for each start, including one out of a pause. The factor multiplies gain_ without
    // changing it, so draws do not accumulate: a factor of 0.9 on a gain of 0.5 plays at 0.45.
    const float factor = randomGainMin_ + random_.NextFloat() * (randomGainMax_ - randomGainMin_);
    gainFade_ = Fade(factor * gain_, factor * gain_, 0.0f);
  }
  if (randomPitch_) {
    const float cents = randomPitchMin_ + random_.NextFloat() * (randomPitchMax_ - randomPitchMin_);
    // 1200 cents are an octave: +1200 doubles the pitch, -1200 halves it and 0 leaves pitch_ as it
    // is.
    const float pitch = pitch_ * std::exp2(cents / 1200.0f);
    pitchFade_ = Fade(pitch, pitch, 0.0f);
  }
}

void EmitterObj::StopRefused() {
  ScopedLock lock(mutex_);
  StopLocked(0.0f);
  // Raised by hand because an emitter that had not started keeps its state, and Step would see no
  // change to report.
  eventPending_ = true;
}

void EmitterObj::StopFaded(float fade) {
  ScopedLock lock(mutex_);
  StopLocked(fade);
}

void EmitterObj::ShortenFadeOut(float fade) {
  // A fade-out can get shorter but not longer: with 2 s left, a request for 0.5 s takes effect and
  // one for 3 s is ignored.
  if (fade < playFade_.Remaining()) playFade_.Retarget(0.0f, fade);
}

// Expects the mutex to be held. A sound that is not playing has nothing to fade, so just the
// request is recorded; a playing one fades down first and Step stops the voice once the fade is
// done. Repeated stops can only shorten that fade.
void EmitterObj::StopLocked(float fade) {
  if (state_ != kSourcePlaying) {
    requested_ = kSourceStopped;
    playFade_ = Fade();
  } else if (requested_ == kSourceStopped) {
    ShortenFadeOut(fade);
  } else {
    requested_ = kSourceStopped;
    playFade_.Retarget(0.0f, fade);
  }
}

void EmitterObj::Pause(float fade) {
  ScopedLock lock(mutex_);
  // A requested stop stays a stop: pausing during its fade-out merely shortens the fade. An
  // emitter that was never asked to play ignores the pause.
  if (requested_ == kSourceStopped || requested_ == kSourcePaused) {
    ShortenFadeOut(fade);
  } else if (requested_ == kSourcePlaying) {
    requested_ = kSourcePaused;
    if (state_ == kSourcePlaying) {
      playFade_.Retarget(0.0f, fade);
    } else {
      playFade_ = Fade();
    }
  }
}

void EmitterObj::Resume(float fade) {
  ScopedLock lock(mutex_);
  // Also catches a pause that is still fading out, which then turns back up from its current
  // level. A requested stop cannot be undone this way.
  if ((requested_ == kSourcePaused || state_ == kSourcePaused) && requested_ != kSourceStopped) {
    requested_ = kSourcePlaying;
    playFade_.Retarget(1.0f, fade);
  }
}

void EmitterObj::SetGain(float gain, float fade) {
  ScopedLock lock(mutex_);
  gain_ = gain;
  // The fade heads for the plain gain, so a random factor drawn by Start is dropped until the next
  // start.
  gainFade_.Retarget(gain, fade);
}

void EmitterObj::SetLooping(bool loop) {
  ScopedLock lock(mutex_);
  loopRequested_ = loop;
}

void EmitterObj::SetBusName(const char* name) {
  ScopedLock lock(mutex_);
  if (!name) name = "master";
  // An empty name is ignored and the current bus stays; the change reaches the voice in the next
  // step that gets as far as the bus.
  if (*name) busPending_.Assign(name);
}

bool EmitterObj::IsPlaying() {
  ScopedLock lock(mutex_);
  // True during a start delay and during a fade-out as well, since either the state or the request
  // is enough.
  return state_ == kSourcePlaying || requested_ == kSourcePlaying;
}

std::int32_t EmitterObj::GetStateBits() {
  ScopedLock lock(mutex_);
  switch (state_) {
    case kSourcePlaying:
      if (playFade_.done) return kEmitterStatePlaying;
      // The fade bit is added to the playing bit: 1 + 16 = 17 while fading in, 1 + 32 = 33 while
      // fading out to a pause or stop.
      return kEmitterStatePlaying | (requested_ == kSourcePlaying ? kEmitterStateFadingIn : kEmitterStateFadingOut);
    case kSourcePaused:
      return kEmitterStatePaused;
    case kSourceInitial:
    case kSourceStopped:
      return kEmitterStateStopped;
    default:
      return 0;
  }
}

void EmitterObj::SetUserRecord(const EmitterUserRecord& record) {
  ScopedLock lock(mutex_);
  userRecord_ = record;
}

EmitterUserRecord EmitterObj::GetUserRecord() {
  ScopedLock lock(mutex_);
  return userRecord_;
}

void EmitterObj::SetEventCallback(EmitterEventCallback callback, void* userData) {
  ScopedLock lock(mutex_);
  eventCallback_ = callback;
  eventUserData_ = userData;
}

EmitterEventCallback EmitterObj::GetEventCallback() {
  ScopedLock lock(mutex_);
  return eventCallback_;
}

bool EmitterObj::HoldsBankEntry() {
  ScopedLock lock(mutex_);
  return state_ == kSourcePlaying || requested_ == kSourcePlaying || state_ == kSourcePaused;
}

Placement EmitterObj::GetPlacement() {
  // Placement has its own lock, so a reader does not wait for a step that holds mutex_ while
  // decoding.
  ScopedLock lock(placementMutex_);
  return placement_;
}

std::int32_t EmitterObj::GetState() {
  ScopedLock lock(mutex_);
  return state_;
}

// ---- the step ----

bool EmitterObj::TakeEvent(EmitterEventCallback* callback, void** userData, std::int32_t* code) {
  ScopedLock lock(mutex_);
  // Without a callback the event stays pending, so one set later still receives it. The code is
  // that of the state now, not when the event was marked; several changes between two calls are
  // reported once, as the latest state.
  if (!eventPending_ || !eventCallback_) return false;
  eventPending_ = false;
  *callback = eventCallback_;
  *userData = eventUserData_;
  *code = EventCode(state_);
  return true;
}

bool EmitterObj::IsFinished() {
  std::int32_t state;
  std::int32_t requested;
  {
    ScopedLock lock(mutex_);
    if (failed_ || state_ == kSourceFailed) return true;
    state = state_;
    requested = requested_;
  }
  // State and request must agree: a stopped emitter with a play request outstanding is still in
  // use. Failure, checked above, ends the emitter even while handles remain.
  const bool done = (state == kSourceStopped && requested == kSourceStopped) ||
                    (state == kSourceInitial && requested == kSourceInitial);
  return done && GetRefCount() == 0;
}

void EmitterObj::Hand3d() {
  ScopedLock lock(placementMutex_);
  // Sends just the parameters whose flags are raised and lowers each flag. Step calls this for
  // mono tracks only.
  for (std::int32_t kind = k3dRelative; kind <= k3dDirection; ++kind) {
    if (!changed3d_[kind]) continue;
    changed3d_[kind] = false;
    switch (kind) {
      case k3dRelative: {
        // A non-positional emitter sits on the listener: relative, at the origin.
        const std::int32_t relative = placement_.relative == -1 ? 1 : placement_.relative;
        voice_->Set3DParameter(kind, &relative);
        // The position sent depends on the relative flag, so it is sent again. The loop starts at
        // k3dRelative, so this still happens in the same pass.
        changed3d_[k3dPosition] = true;
        break;
      }
      case k3dMaxDistance:
        voice_->Set3DParameter(kind, &placement_.maxDistance);
        break;
      case k3dReferenceDistance:
        voice_->Set3DParameter(kind, &placement_.referenceDistance);
        break;
      case k3dRolloffFactor:
        voice_->Set3DParameter(kind, &placement_.rolloff);
        break;
      case k3dInnerConeAngle:
        voice_->Set3DParameter(kind, &innerConeAngle_);
        break;
      case k3dOuterConeAngle:
        voice_->Set3DParameter(kind, &outerConeAngle_);
        break;
      case k3dOuterConeGain:
        voice_->Set3DParameter(kind, &outerConeGain_);
        break;
      case k3dPosition: {
        static const float kOrigin[3] = {0.0f, 0.0f, 0.0f};
        voice_->Set3DParameter(kind, placement_.relative == -1 ? kOrigin : placement_.position);
        break;
      }
      case k3dVelocity:
        voice_->Set3DParameter(kind, velocity_);
        break;
      default:
        voice_->Set3DParameter(kind, direction_);
        break;
    }
  }
}

void EmitterObj::Feed() {
  // At most one buffer is fed per call, and none while the voice is full or the cursor has no
  // data.
  if (buffers_.Empty() || !voice_->CanUpload() || !cursor_->HasData()) return;
  Buffer& entry = buffers_[currentBuffer_];
  // An empty entry is only for a cursor that lends its memory (never for native music).
  if (!entry.data && (IsNative() || !cursor_->IsDirect())) {
    // No kind of play is possible without memory, so failure is requested; the default case of
    // Step's switch then makes it the state.
    requested_ = kSourceFailed;
    return;
  }
  void* data = entry.data;
  // The pointer is passed by address so that a direct cursor can put its own memory in place of
  // the null entry.
  const std::int32_t bytes = cursor_->DecodeInto(&data, bytesPerBuffer_);
  // Nothing was decoded, so the ring does not advance and the same buffer is used next time.
  if (bytes <= 0 || !data) return;
  voice_->UploadBuffer(data, bytes);
  // Four buffers are used in the order 0, 1, 2, 3, 0; the single entry of a direct cursor stays at
  // 0.
  currentBuffer_ = (currentBuffer_ + 1) % buffers_.Size();
}

void EmitterObj::FeedNative() {
  if (!pendingStateName_.Empty()) {
    // A state that may not be requested now is dropped and nothing is fed this step; a dropped
    // name never holds the feed beyond this step.
    InteractiveMusicInterface* music = kiv::Cast<InteractiveMusicInterface>(cursor_);
    const bool allowed = music && music->IsStateTransitionAllowed(pendingStateName_.CStr());
    if (allowed) music->RequestState(pendingStateName_.CStr());
    pendingStateName_.Assign(nullptr, 0);
    if (!allowed) return;
  }
  Feed();
}

void EmitterObj::NativeReset() {
  if (!cursor_) return;
  // The voice lets go of what it has queued before the cursor starts over.
  if (voice_) voice_->Rewind();
  cursor_->Reset();
  pendingStateName_.Assign(nullptr, 0);
}

void EmitterObj::Step(float dt, float groupVolume, float groupPitch) {
  ScopedLock lock(mutex_);
  // A failed emitter waits to be collected.
  if (failed_) return;
  groupVolume_ = groupVolume;
  groupPitch_ = groupPitch;
  // Remembered so that the end of the step can tell whether the state changed.
  const std::int32_t entered = state_;
  if (loadOnPlay_) {
    // Loading waits for a play request. A stop request moves the state along by itself, since
    // there is no voice activity to follow, and so lets IsFinished succeed.
    if (requested_ != kSourcePlaying) {
      if (requested_ == kSourceStopped) state_ = kSourceStopped;
      return;
    }
    loadOnPlay_ = false;
  }
  if (loadPending_) {
    if (state_ == kSourceFailed || !OpenSource()) return;
    loadPending_ = false;
  }
  if (decoderType_ == -1 || !voice_ || !cursor_) {
    failed_ = true;
    return;
  }
  if (restart_) {
    restart_ = false;
    cursor_->Reset();
    // A voice that has been used is rewound and the step ends there; the rest follows in the next
    // step, with the flag already cleared.
    if (voice_->GetState() != kSourceInitial) {
      voice_->Rewind();
      return;
    }
  }
  if (loopRequested_ != loopApplied_) {
    cursor_->SetLoop(loopRequested_);
    loopApplied_ = loopRequested_;
  }
  if (randomStart_ && !randomStartDone_ && !seekPending_) {
    // Picks a sample within the track and converts it to seconds: a draw of 100000 over 88200
    // samples gives 11800, about 0.27 s at 44100 Hz. A track of unknown length starts at 0.
    const std::uint32_t draw = random_.Next();
    float offset = 0.0f;
    if (track_.sampleCount > 0 && track_.sampleRate > 0) {
      offset = static_cast<float>(draw % static_cast<std::uint32_t>(track_.sampleCount)) /
               static_cast<float>(track_.sampleRate);
    }
    if (offset > 0.0f) {
      pendingSeek_ = offset;
      seekPending_ = true;
    }
    randomStartDone_ = true;
  }
  if (seekPending_) {
    if (cursor_->IsSeekable()) {
      const float offset = pendingSeek_ > 0.0f ? pendingSeek_ : 0.0f;
      const auto sample = static_cast<std::uint32_t>(offset * static_cast<float>(track_.sampleRate));
      // Half a second at 44100 Hz is sample 22050, which for 16-bit stereo is byte 88200. A byte
      // position beyond 32 bits is reported to the voice as 0, while the cursor still seeks to the
      // sample.
      const std::int64_t position = static_cast<std::int64_t>(sample) * track_.channels * (track_.bitsPerSample / 8);
      voice_->Rewind();
      voice_->SetBytePosition(position <= kMaxEngineSize ? static_cast<std::int32_t>(position) : 0);
      cursor_->Seek(static_cast<std::int32_t>(sample <= 0x7FFFFFFFu ? sample : 0x7FFFFFFFu));
      if (requested_ == kSourcePaused) requested_ = kSourceStopped;
    }
    // Cleared even if the cursor cannot seek, so the request is dropped rather than retried.
    seekPending_ = false;
  }
  // May run below zero; the play case accepts anything up to kDelayTolerance. A delay of 0.05 s
  // with steps of 0.02 s leaves 0.03, then 0.01, and plays on the second step.
  if (delayRemaining_ != 0.0f) delayRemaining_ -= dt;
  if (track_.channels == 1) Hand3d();
  if (!busPending_.Empty()) {
    busInUse_ = std::move(busPending_);
    voice_->AttachToBus(0, busInUse_.CStr());
  }
  voice_->SetUpdatePeriod(dt);

  gainFade_.Advance(dt);
  playFade_.Advance(dt);
  // The three factors multiply: group 0.8, play fade 0.5 and gain 1.0 give 0.4. The voice is
  // called only when the product differs from the last one sent.
  const float gain = groupVolume_ * playFade_.Value() * gainFade_.Value();
  if (gain != lastGainSent_) {
    voice_->SetGain(gain);
    lastGainSent_ = gain;
  }
  pitchFade_.Advance(dt);
  const float pitch = groupPitch_ * pitchFade_.Value();
  if (pitch != lastPitchSent_) {
    voice_->SetPitch(pitch);
    lastPitchSent_ = pitch;
  }

  state_ = voice_->GetState();
  // A voice can also stop because it was starved. The cursor then still has data, the request
  // stays as it is, and a wanted play is started again below once a buffer has been fed.
  if (state_ == kSourceStopped && requested_ != kSourceStopped && !cursor_->HasData()) {
    // The sound ran out: it stops, and the next play starts it from the beginning.
    requested_ = kSourceStopped;
    restart_ = true;
  } else if (state_ == kSourceFailed) {
    // Reported on the step that enters the failure, not on later ones.
    if (entered != kSourceFailed) eventPending_ = true;
    return;
  }

  // Feeding comes before the request is carried out, so a voice about to be started already has
  // data.
  if (IsNative()) {
    FeedNative();
  } else {
    Feed();
  }

  if (requested_ != state_) {
    switch (requested_) {
      case kSourceInitial:
        // No command has been given, so the request adopts the voice's state.
        requested_ = state_;
        break;
      case kSourcePlaying:
        if (delayRemaining_ <= kDelayTolerance) {
          voice_->Play();
          state_ = voice_->GetState();
          delayRemaining_ = 0.0f;
        }
        break;
      case kSourcePaused:
        if (playFade_.done) {
          voice_->SetGain(0.0f);
          // Remembering the 0 makes the next step with a non-zero gain send it again after a
          // resume.
          lastGainSent_ = 0.0f;
          voice_->Pause();
          state_ = voice_->GetState();
        }
        break;
      case kSourceStopped:
        // The voice had not started, so there is nothing to stop and the request falls back to
        // idle. The state does not change, hence the event is marked by hand.
        if (state_ == kSourceInitial) {
          requested_ = kSourceInitial;
          if (entered == kSourceInitial) eventPending_ = true;
          if (IsNative()) NativeReset();
        } else if (playFade_.done) {
          voice_->Stop();
          state_ = voice_->GetState();
          // A voice may report itself as initial after Stop; recording it as stopped keeps the
          // stop event and lets state and request match.
          if (state_ == kSourceInitial) state_ = kSourceStopped;
          // The next step resets the cursor, so a later play begins at the start.
          restart_ = true;
          if (IsNative()) NativeReset();
        }
        break;
      default:
        state_ = kSourceFailed;
        requested_ = kSourceFailed;
        break;
    }
  }
  // A return to the initial state is not an event of its own.
  if (state_ != entered && state_ != kSourceInitial) eventPending_ = true;
}

}  // namespace pell
