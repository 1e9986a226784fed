#pragma once
// The audio engine's public face. Every caller reaches the engine through the process-wide facade
// that GetPellEngine returns. The facade owns the two update threads and forwards every operation
// to the internal engine, which holds the loaded sounds (data sources), the playing instances,
// the groups, the engine parameters and listener, and the output driver.
//
// Every operation is safe at any time: without an internal engine, or with an empty handle, it
// does nothing and answers a neutral result (an empty handle, false, 0 or -1). Failures are
// reported only through results; nothing is logged and nothing is thrown. The facade takes no
// lock of its own.
//
// Loaded sounds are named by counted handles that stay safe to hold and to use after the object
// they name is gone: a handle keeps its object alive, and once the object has been destroyed
// (a failed sound is destroyed even while handles remain) every handle of it resolves to nothing.
#include <cstdint>

#include "pell_descriptions.h"
#include "pell_memory.h"

namespace pell {

class PellEngineInternal;
class PellThread;
class DataSourceObj;
class EmitterObj;

// A counted handle of one engine object. It remembers the object it found and the generation of
// the object's slot at that time: while the engine's counter of that slot is unchanged (no object
// of the slot was destroyed since), the remembered object is the answer without a search;
// otherwise the object is searched by id, and a handle whose object is gone finds nothing.
// Copying adds a reference to the object, destroying releases it.
template <class Object>
class CountedHandle {
 public:
  CountedHandle() = default;
  CountedHandle(const CountedHandle& other);
  CountedHandle(CountedHandle&& other) noexcept;
  CountedHandle& operator=(const CountedHandle& other);
  CountedHandle& operator=(CountedHandle&& other) noexcept;
  ~CountedHandle();

  // The object's id; -1 for a handle that names nothing.
  std::int64_t GetId() const { return id_; }
  // The object as last found (it may be gone; only the engine may use it).
  Object* GetObject() const { return object_; }
  void GetGeneration(std::uint32_t* generation, std::uint32_t* slot) const {
    *generation = generation_;
    *slot = slot_;
  }
  void SetGeneration(std::uint32_t generation, std::uint32_t slot) const {
    generation_ = generation;
    slot_ = slot;
  }
  bool IsEmpty() const { return id_ == -1 || !engine_; }
  bool operator==(const CountedHandle& other) const { return id_ == other.id_; }

 private:
  friend class PellEngineInternal;
  // Drops the reference (the handle keeps its fields).
  void Release();
  // Forgets the object without touching it.
  void Clear();

  std::int64_t id_ = -1;
  // The search refreshes these, also through a handle the caller passed as const.
  mutable std::uint32_t generation_ = 0;
  mutable std::uint32_t slot_ = 0;
  mutable Object* object_ = nullptr;
  PellEngineInternal* const* engine_ = nullptr;
};

// A loaded sound.
class DataSourceHandle final : public CountedHandle<DataSourceObj> {};
// A playing instance of a loaded sound. Releasing the last handle of an emitter lets it play on
// to its end; the engine then destroys it.
class EmitterHandle final : public CountedHandle<EmitterObj> {};

extern template class CountedHandle<DataSourceObj>;
extern template class CountedHandle<EmitterObj>;

class PellEngine {
 public:
  // Over the process-wide variable that holds the internal engine (null: every operation is
  // neutral).
  explicit PellEngine(PellEngineInternal* const* internal);
  // Stops and joins the emitter thread, then the source thread. The internal engine stays.
  ~PellEngine();
  PellEngine(const PellEngine&) = delete;
  PellEngine& operator=(const PellEngine&) = delete;

  // Once: creates the output driver (on the backend the program installed) unless the engine
  // has one, makes sure the engine's file system exists, registers the stream factories
  // (0 memory buffer, 1 C file) and the decoder factories (0 raw, 1 wave, 2 Vorbis, 3 Musepack,
  // 4 native, 5 none; entries whose decoder is not built stay empty and keep their index), and
  // starts the update threads "PellEngine::UpdateEmitters" and "PellEngine::UpdateSources".
  void Initialize();
  bool IsInitialized() const { return initialized_; }
  // Whether Initialize starts the two threads (it does unless this was turned off before it);
  // without them the caller runs the steps itself, with the time it chooses.
  void SetStartsThreads(bool starts) { startsThreads_ = starts; }
  bool HasThreads() const { return emitterThread_ != nullptr || sourceThread_ != nullptr; }

  // One step of each thread. The emitter step hands the internal engine the engine time since the
  // previous emitter step (never below 0).
  void RunEmitterStep();
  void RunSourceStep();

  // Counted suspension of the output (the game pauses): the first suspend suspends the driver,
  // the last resume resumes it. While suspended both update threads skip their steps. Without a
  // driver (before Initialize) both do nothing.
  void SuspendOutput();
  void ResumeOutput();
  bool IsOutputSuspended();

  // Loads a sound: synchronously, then converted by the flags; or, with kLoadAsync in the flags,
  // on the source thread. The caller's user id is stored with the source.
  DataSourceHandle LoadDataSource(const DataSourceParams& params);
  // Loads on the source thread whatever the flags say (their low 16 bits are the conversion).
  DataSourceHandle LoadDataSourceAsync(const DataSourceParams& params);
  // Whether the handle still finds its source (loaded, pending or failed but not yet destroyed).
  bool IsDataSourceLoaded(const DataSourceHandle& source);
  // Seconds of a loaded source; 0 while it is pending or when it failed.
  float GetDuration(const DataSourceHandle& source);

  // Groups: ids are stable; -1 or false when refused.
  std::int32_t AddGroup(const GroupDesc& desc);
  bool SetGroup(const char* name, const GroupDesc& desc);
  bool HasGroup(const char* name);
  std::int32_t GetGroupId(const char* name);
  // The volume is clamped to 0..1 here.
  void SetGroupVolume(std::int32_t group, float volume, float fade);
  // False fades the group to silence, true back to its volume.
  void SetGroupMute(std::int32_t group, bool audible, float fade);

  // The listener and the global parameters, handed to the driver at the next emitter step.
  void SetListenerPosition(float x, float y, float z);
  void SetListenerOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY, float upZ);
  // Kinds 0..3 and 7..24 of the block; its words 4..8 change nothing.
  void SetParameters(const EngineParameters& parameters);
  // Float kinds 0, 1 and 7..24; other kinds are ignored.
  void SetParameter(std::int32_t kind, float value);
  // Integer kinds 2 and 3; other kinds are ignored.
  void SetParameterInt(std::int32_t kind, std::int32_t value);

  // Priority banks: how many emitters play at once (see PriorityBankManager). The index of the new
  // bank, -1 when refused (0 without an internal engine).
  std::int32_t AddPriorityBank(const PriorityBankDesc& desc);
  bool SetPriorityBank(std::int32_t index, const PriorityBankDesc& desc);
  bool HasPriorityBank(const char* name);
  std::int32_t GetPriorityBankIndex(const char* name);

  // Handles of up to `capacity` emitters that play the source (those adopted by an emitter step
  // first); the count written.
  std::int32_t GetEmitters(const DataSourceHandle& source, EmitterHandle* emitters, std::int32_t capacity);

  // A playing instance of a loaded source; empty when the source is not loaded, no cursor opens,
  // or the driver gives no voice.
  EmitterHandle CreateEmitter(const DataSourceHandle& source, const EmitterParams& params);
  // An instance that opens its source on a later emitter step (the source may still be loading).
  EmitterHandle CreateEmitterAsync(const DataSourceHandle& source, const EmitterParams& params);
  // A copy of the caller's record kept on the emitter; a record without owner, callback or data
  // when the emitter is gone.
  void SetEmitterCallback(const EmitterHandle& emitter, const EmitterUserRecord& record);
  EmitterUserRecord GetEmitterCallback(const EmitterHandle& emitter);
  // State changes (1 playing, 2 paused, 4 stopped, 0 failed) reach the callback on the emitter
  // thread after the step, with no engine lock held. Without a callback a change waits for one.
  void SetEmitterEventCallback(const EmitterHandle& emitter, EmitterEventCallback callback, void* userData);
  DataSourceHandle GetDataSource(const EmitterHandle& emitter);

  // Commands only record a request; the next emitter step carries it out. Times are seconds.
  void SetGain(const EmitterHandle& emitter, float gain, float fade);
  void SetLooping(const EmitterHandle& emitter, bool loop);
  // Asks the emitter's bank for an entry: admitted, it starts (a playing emitter starts again from
  // the beginning) with the fade-in; refused, it stops at once and reports stopped.
  void Play(const EmitterHandle& emitter, float fadeIn);
  void Stop(const EmitterHandle& emitter, float fadeOut);
  void Pause(const EmitterHandle& emitter, float fadeOut);
  void Resume(const EmitterHandle& emitter, float fadeIn);
  // Every emitter of the group and of the groups below it.
  void PauseGroup(std::int32_t group, float fade);
  void ResumeGroup(std::int32_t group, float fade);
  // The mini-bus the emitter plays on: "AUX1", "AUX2", anything else (or null) the master bus.
  void SetDSPParameter(const EmitterHandle& emitter, const char* busName);
  // Whether the handle still finds its emitter.
  bool IsValid(const EmitterHandle& emitter);
  // Playing, or play requested.
  bool IsPlaying(const EmitterHandle& emitter);
  // 1 playing, 17 fading in, 33 fading out, 2 paused, 4 stopped or idle, 0 failed or gone.
  std::int32_t GetEmitterState(const EmitterHandle& emitter);

  // Engine time (seconds) at which the internal engine was made.
  double GetStartTime();

 private:
  PellEngineInternal* Internal() const { return internal_ ? *internal_ : nullptr; }
  // The internal engine for an operation on a handle that names something.
  template <class Handle>
  PellEngineInternal* Live(const Handle& handle) const {
    return handle.GetId() != -1 ? Internal() : nullptr;
  }
  static void EmitterThreadMain(void* engine, std::int64_t);
  static void SourceThreadMain(void* engine, std::int64_t);

  PellEngineInternal* const* internal_;
  PellThread* emitterThread_ = nullptr;
  PellThread* sourceThread_ = nullptr;
  double lastStepTime_ = 0.0;  // written before the threads start, then by the emitter step only
  bool initialized_ = false;
  bool startsThreads_ = true;
};

// The process-wide facade, made (with the internal engine) on first use. The first call must come
// before any other thread uses the engine.
PellEngine* GetPellEngine();
// Ends the facade's threads and destroys the facade and the internal engine with everything it
// holds, so the next GetPellEngine makes fresh ones. For tests, once no handle is left.
void DestroyPellEngine();

}  // namespace pell
