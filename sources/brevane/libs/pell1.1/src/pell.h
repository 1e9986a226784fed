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

extern template class CountedHandle<DataSourceObj>;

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

  // Engine time (seconds) at which the internal engine was made.
  double GetStartTime();

 private:
  PellEngineInternal* Internal() const { return internal_ ? *internal_ : nullptr; }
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
