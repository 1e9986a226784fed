#pragma once
// One playing instance of a data source: its own stream and decoder cursors, its mixing source
// (the voice), its gains, pitch, loop flag, group, bank entry and 3-D placement. Commands from game
// threads only record a request and retarget a fade; the emitter step on the emitter thread carries
// the request out, decodes one buffer at a time into the voice, follows the voice's state and
// marks state changes for the engine to report.
#include <cstdint>

#include "pell_decoder.h"
#include "pell_descriptions.h"
#include "pell_driver.h"
#include "pell_fade.h"
#include "pell_engine_object.h"
#include "pell_priority_bank.h"
#include "pell_random.h"

namespace pell {

class DataSourceObj;

// An emitter's state and its requests take the voice's states (kSourceFailed .. kSourceStopped).

// GetEmitterState's bits.
constexpr std::int32_t kEmitterStatePlaying = 1;
constexpr std::int32_t kEmitterStatePaused = 2;
constexpr std::int32_t kEmitterStateStopped = 4;
constexpr std::int32_t kEmitterStateFadingIn = 16;
constexpr std::int32_t kEmitterStateFadingOut = 32;

// Event codes of the state-change callback.
constexpr std::int32_t kEmitterEventFailed = 0;
constexpr std::int32_t kEmitterEventPlaying = 1;
constexpr std::int32_t kEmitterEventPaused = 2;
constexpr std::int32_t kEmitterEventStopped = 4;

class EmitterObj final : public EngineObject {
 public:
  // Below this many seconds a start delay counts as elapsed.
  static constexpr float kDelayTolerance = 0.0165f;

  // The synchronous form, over open cursors (stream cursor of `stream`, decoder cursor of
  // `decoder`) and an initialised voice. Failed when no buffer could be made.
  EmitterObj(std::int64_t id, DataSourceObj* source, StreamInterface* stream, DecoderInterface* decoder,
             StreamCursorInterface* streamCursor, DecoderCursorInterface* cursor, DriverSourceInterface* voice,
             const EmitterParams& params, std::int32_t group, std::uint32_t seed);
  // The asynchronous form: the step opens the source once it is ready (and, with load on play,
  // once play is requested). `voiceReady` is false when the voice still waits for the track.
  EmitterObj(std::int64_t id, DataSourceObj* source, DriverSourceInterface* voice, bool voiceReady,
             const EmitterParams& params, std::int32_t group, std::uint32_t seed);
  ~EmitterObj() override;

  // Gives the voice back to the driver, closes the cursors through the source's stream and
  // decoder, and frees the buffers (entries lent by a cursor are not freed).
  void TearDown(DriverInterface* driver);

  DataSourceObj* GetSource() const { return source_; }
  std::int32_t GetGroup() const { return group_; }
  std::int32_t GetBankIndex() const { return bankIndex_; }
  std::int32_t GetPriority() const { return priority_; }
  bool StopsOnResume();

  // The bank entry flag; the bank manager's mutex guards it.
  bool IsInBank() const { return inBank_; }
  void SetInBank(bool inBank) { inBank_ = inBank; }

  // Commands (each under the emitter's mutex).
  // Before a bank is asked: a native source rewinds (unless paused) and takes its start state.
  void PrepareNativePlay();
  // Admitted: starts (restarting a playing emitter) with the fade-in and the current loop flag.
  void StartAdmitted(float fade);
  // Refused by its bank: stopped at once, with a stop event for the caller.
  void StopRefused();
  // The stop of a command or a bank, which touches no bank.
  void StopFaded(float fade);
  void Pause(float fade);
  void Resume(float fade);
  void SetGain(float gain, float fade);
  void SetLooping(bool loop);
  // Null plays on "master".
  void SetBusName(const char* name);
  bool IsPlaying();
  std::int32_t GetStateBits();
  void SetUserRecord(const EmitterUserRecord& record);
  EmitterUserRecord GetUserRecord();
  void SetEventCallback(EmitterEventCallback callback, void* userData);
  EmitterEventCallback GetEventCallback();
  // Whether a bank keeps its entry: it plays, waits to play or is paused.
  bool HoldsBankEntry();
  Placement GetPlacement();

  // The emitter thread's work: one step with its group's effective values.
  void Step(float dt, float groupVolume, float groupPitch);
  // A pending state change with a callback to hear it: takes it (callback, user data, code).
  bool TakeEvent(EmitterEventCallback* callback, void** userData, std::int32_t* code);
  // Stopped or idle with nothing requested and no handle left, or failed.
  bool IsFinished();

  // For checks.
  std::int32_t GetState();
  DriverSourceInterface* GetVoice() const { return voice_; }

 private:
  struct Buffer {
    void* data = nullptr;
    bool owned = false;  // false: the entry is empty or lent by the cursor
  };

  void ApplyParams(const EmitterParams& params);
  // Bytes per buffer and the buffers, for the open cursor and voice; false when none exist.
  bool MakeBuffers();
  void FreeBuffers();
  bool OpenSource();
  void CloseCursors();
  void Start(float fade);
  void StopLocked(float fade);
  void ShortenFadeOut(float fade);
  void Hand3d();
  void Feed();
  void FeedNative();
  void NativeReset();
  bool IsNative() const { return decoderType_ == kDecoderTypeNative; }

  Mutex mutex_;  // every member below unless said otherwise
  DataSourceObj* const source_;
  StreamInterface* stream_ = nullptr;    // the source's, once the cursors are open
  DecoderInterface* decoder_ = nullptr;  // the source's, once the cursors are open
  StreamCursorInterface* streamCursor_ = nullptr;
  DecoderCursorInterface* cursor_ = nullptr;
  DriverSourceInterface* voice_ = nullptr;
  TrackParams track_;
  std::int32_t decoderType_ = -1;

  bool loadPending_ = false;
  bool loadOnPlay_ = false;
  bool voiceReady_ = true;
  VoiceSettings voiceSettings_;
  const std::int32_t group_;
  const std::int32_t bankIndex_;
  const std::int32_t priority_;
  bool inBank_ = false;  // bank manager's mutex

  float groupVolume_ = 1.0f;
  float groupPitch_ = 1.0f;
  float gain_ = 1.0f;
  Fade gainFade_;
  Fade playFade_;
  float pitch_ = 1.0f;
  Fade pitchFade_;
  bool randomGain_ = false;
  float randomGainMin_ = 1.0f;
  float randomGainMax_ = 1.0f;
  bool randomPitch_ = false;
  float randomPitchMin_ = 0.0f;
  float randomPitchMax_ = 0.0f;
  float lastGainSent_ = -1.0f;
  float lastPitchSent_ = -1.0f;
  bool loopRequested_ = false;
  bool loopApplied_ = false;
  bool randomStart_ = false;
  bool randomStartDone_ = false;
  float pendingSeek_ = 0.0f;
  bool seekPending_ = false;
  float startDelay_ = 0.0f;
  float delayRemaining_ = 0.0f;
  std::int32_t state_ = kSourceInitial;
  std::int32_t requested_ = kSourceInitial;
  bool eventPending_ = false;
  bool restart_ = false;
  bool failed_ = false;
  bool stopOnResume_ = true;
  PellText startStateName_;
  PellText pendingStateName_;
  PellText busInUse_;
  PellText busPending_;
  PellArray<Buffer> buffers_;
  std::size_t currentBuffer_ = 0;
  std::int32_t bytesPerBuffer_ = 0;
  EmitterUserRecord userRecord_;
  EmitterEventCallback eventCallback_ = nullptr;
  void* eventUserData_ = nullptr;
  EngineRandom random_;

  Mutex placementMutex_;  // the 3-D block
  Placement placement_;
  float velocity_[3] = {0.0f, 0.0f, 0.0f};
  float direction_[3] = {0.0f, 0.0f, 0.0f};
  float innerConeAngle_ = 360.0f;
  float outerConeAngle_ = 360.0f;
  float outerConeGain_ = 0.0f;
  bool changed3d_[10] = {};
};

}  // namespace pell
