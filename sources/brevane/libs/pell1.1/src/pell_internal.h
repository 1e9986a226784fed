#pragma once
// The internal engine behind the facade: the loaded sounds and their maps, the factory tables, the
// generation counters of the handles, the groups, the engine parameters and listener, the output
// driver and the suspension count.
//
// Locks, outermost first: the parameter mutex; the map lock of a kind, then its new-object lock;
// the release queue's mutex; each object's own mutexes. Objects are destroyed only on an update
// thread, under the write side of their map lock (where the generation of their slot moves on),
// so a handle resolved under the read side finds a live object or nothing.
#include <atomic>
#include <cstdint>

#include "pell.h"
#include "pell_decoder.h"
#include "pell_driver.h"
#include "pell_emitter.h"
#include "pell_engine_object.h"
#include "pell_group.h"
#include "pell_priority_bank.h"
#include "pell_mutex_pthread.h"
#include "pell_stream.h"

namespace pell {

// Data source states.
constexpr std::int32_t kSourceReady = 0;
constexpr std::int32_t kSourcePending = 2;
constexpr std::int32_t kSourceLoadFailed = -1;

// One loaded sound: a stream of encoded bytes, the decoder that opens cursors over it, and the
// sound's track. A source loaded asynchronously is pending until the source thread has examined
// (and by its conversion mode converted) it; only a ready source hands out its stream and decoder.
class DataSourceObj final : public EngineObject {
 public:
  DataSourceObj(std::int64_t id, PellUnique<StreamInterface> stream, PellUnique<DecoderInterface> decoder,
                const TrackParams& track, std::int32_t defaultGroup, std::int32_t state, std::int32_t conversionMode);

  std::int32_t GetState();
  // Sample count over sample rate of a ready source; 0 otherwise.
  float GetDuration();
  TrackParams GetTrack();
  std::int32_t GetDefaultGroup() const { return defaultGroup_; }
  std::int32_t GetUserId();
  void SetUserId(std::int32_t userId);
  // The stream and decoder of a ready source; false (and nulls) otherwise. A ready source never
  // replaces them.
  bool GetStreamAndDecoder(StreamInterface** stream, DecoderInterface** decoder);
  // One examination on the source thread: completes a pending load by its conversion mode.
  // 0 ready, -1 failed.
  std::int32_t Update();
  // Nothing refers to it (no handle, no emitter), or it failed.
  bool IsDestroyable();
  // The emitters made on this source.
  void RegisterEmitter(std::int64_t id);
  void UnregisterEmitter(std::int64_t id);
  PellArray<std::int64_t> TakeEmitterIds();

 private:
  friend class PellEngineInternal;
  bool Complete();
  bool ConvertToRamBuffer();
  bool ConvertToRaw();

  Mutex stateMutex_;  // the state, and the stream, decoder and track while pending
  std::int32_t state_;
  const std::int32_t conversionMode_;
  const std::int32_t defaultGroup_;
  std::int32_t userId_ = -1;
  TrackParams track_;
  PellUnique<StreamInterface> stream_;
  PellUnique<DecoderInterface> decoder_;  // destroyed before the stream
  PellArray<std::int64_t> emitterIds_;    // the emitters playing this source (object mutex)
  bool queued_ = false;                   // on the release queue (queue mutex)
};

// Objects by id, kept in increasing id order.
template <class Object>
class IdMap {
 public:
  Object* Find(std::int64_t id) const {
    const std::size_t i = LowerBound(id);
    return i < entries_.Size() && entries_[i].id == id ? entries_[i].object : nullptr;
  }
  // False when the storage cannot grow.
  bool Insert(Object* object) {
    const std::int64_t id = object->GetId();
    const std::size_t at = LowerBound(id);
    if (!entries_.PushBack(Entry{id, object})) return false;
    for (std::size_t i = entries_.Size() - 1; i > at; --i) entries_[i] = entries_[i - 1];
    entries_[at] = Entry{id, object};
    return true;
  }
  bool Erase(std::int64_t id) {
    const std::size_t i = LowerBound(id);
    if (i >= entries_.Size() || entries_[i].id != id) return false;
    entries_.Erase(i);
    return true;
  }
  // Moves every object into `target` (those it has no room for stay here).
  void MoveAllInto(IdMap& target) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.Size(); ++i) {
      if (!target.Insert(entries_[i].object)) entries_[kept++] = entries_[i];
    }
    entries_.Truncate(kept);
  }
  std::size_t Size() const { return entries_.Size(); }
  Object* At(std::size_t i) const { return entries_[i].object; }

 private:
  struct Entry {
    std::int64_t id;
    Object* object;
  };
  std::size_t LowerBound(std::int64_t id) const {
    std::size_t lo = 0;
    std::size_t hi = entries_.Size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (entries_[mid].id < id) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }
  PellArray<Entry> entries_;
};

// The objects of one kind: those adopted by an update step, and those made since, each map under
// its readers-writer lock (the map lock outside the new-object lock).
template <class Object>
struct ObjectMaps {
  IdMap<Object> active;
  IdMap<Object> fresh;
  RWLock mapLock;
  RWLock newLock;

  // By id in either map (map lock held).
  Object* FindId(std::int64_t id) {
    if (Object* object = active.Find(id)) return object;
    ScopedReadLock lock(newLock);
    return fresh.Find(id);
  }
  bool AddNew(Object* object) {
    ScopedWriteLock lock(newLock);
    return fresh.Insert(object);
  }
  // Moves the new objects into the active map (takes both locks when there are any).
  void AdoptNew() {
    {
      ScopedReadLock lock(newLock);
      if (fresh.Size() == 0) return;
    }
    ScopedWriteLock map(mapLock);
    ScopedWriteLock freshLock(newLock);
    fresh.MoveAllInto(active);
  }
  // Takes the object out of whichever map holds it (map lock held exclusively).
  void Remove(Object* object) {
    if (active.Erase(object->GetId())) return;
    ScopedWriteLock lock(newLock);
    fresh.Erase(object->GetId());
  }
  std::size_t Count() {
    ScopedReadLock map(mapLock);
    ScopedReadLock lock(newLock);
    return active.Size() + fresh.Size();
  }
};

class PellEngineInternal : public PellAllocated {
 public:
  static constexpr std::int32_t kMaxFactories = 31;
  static constexpr std::uint32_t kGenerationSlots = 16;

  // `reference` is the process-wide variable through which handles reach this engine.
  explicit PellEngineInternal(PellEngineInternal* const* reference);
  // Destroys every source and the driver (tests only: the program's engine lives to the end).
  ~PellEngineInternal();
  PellEngineInternal(const PellEngineInternal&) = delete;
  PellEngineInternal& operator=(const PellEngineInternal&) = delete;

  // Factory tables: the new entry's index, or -1 once 31 entries exist. A null entry keeps its
  // index and builds nothing.
  std::int32_t RegisterStreamFactory(StreamFactory factory);
  std::int32_t RegisterDecoderFactory(DecoderFactory factory);
  std::int32_t GetStreamFactoryCount();
  std::int32_t GetDecoderFactoryCount();

  DriverInterface* GetDriver() { return driver_.get(); }
  // Installs the output driver (before Initialize, which then makes none).
  void SetDriver(PellUnique<DriverInterface> driver);

  void SuspendOutput();
  void ResumeOutput();
  bool IsOutputSuspended();

  // Data sources (see the facade). The conversions replace nothing: they load a new source from
  // the one the handle names.
  DataSourceHandle LoadDataSource(const DataSourceParams& params);
  DataSourceHandle LoadDataSourceAsync(const DataSourceParams& params, std::int32_t conversionMode);
  DataSourceHandle ConvertToRawSource(const DataSourceHandle& source);
  DataSourceHandle ConvertToRamBufferSource(const DataSourceHandle& source);
  void SetUserId(const DataSourceHandle& source, std::int32_t userId);
  bool IsDataSourceLoaded(const DataSourceHandle& source);
  float GetDuration(const DataSourceHandle& source);
  // Runs f(DataSourceObj&) under the read side of the source map lock when the handle finds its
  // source; false when it does not.
  template <class F>
  bool WithDataSource(const DataSourceHandle& source, F&& f) {
    if (source.GetId() == -1) return false;
    ScopedReadLock lock(sources_.mapLock);
    DataSourceObj* object = Find(source, sources_);
    if (!object) return false;
    f(*object);
    return true;
  }
  // Sources in both maps (destroyed ones are gone from them).
  std::size_t GetDataSourceCount() { return sources_.Count(); }
  // The source thread's step: adopts the new sources, then examines the release queue once
  // through: a source that nothing refers to, or that failed, is destroyed; a pending one is
  // completed.
  void UpdateSources();

  // Emitters (see the facade). Commands resolve the handle under the read side of the emitter
  // map lock and only record requests; the emitter step carries them out.
  EmitterHandle CreateEmitter(const DataSourceHandle& source, const EmitterParams& params);
  EmitterHandle CreateEmitterAsync(const DataSourceHandle& source, const EmitterParams& params);
  std::int32_t GetEmitters(const DataSourceHandle& source, EmitterHandle* out, std::int32_t capacity);
  DataSourceHandle GetDataSource(const EmitterHandle& emitter);
  void Play(const EmitterHandle& emitter, float fade);
  void Stop(const EmitterHandle& emitter, float fade);
  void Pause(const EmitterHandle& emitter, float fade);
  void Resume(const EmitterHandle& emitter, float fade);
  void SetGain(const EmitterHandle& emitter, float gain, float fade);
  void SetLooping(const EmitterHandle& emitter, bool loop);
  void SetDSPParameter(const EmitterHandle& emitter, const char* busName);
  void PauseGroup(std::int32_t group, float fade);
  void ResumeGroup(std::int32_t group, float fade);
  bool IsValid(const EmitterHandle& emitter);
  bool IsPlaying(const EmitterHandle& emitter);
  std::int32_t GetEmitterState(const EmitterHandle& emitter);
  void SetEmitterCallback(const EmitterHandle& emitter, const EmitterUserRecord& record);
  EmitterUserRecord GetEmitterCallback(const EmitterHandle& emitter);
  void SetEmitterEventCallback(const EmitterHandle& emitter, EmitterEventCallback callback, void* userData);
  // Runs f(EmitterObj&) under the read side of the emitter map lock when the handle finds its
  // emitter; false when it does not.
  template <class F>
  bool WithEmitter(const EmitterHandle& emitter, F&& f) {
    if (emitter.GetId() == -1) return false;
    ScopedReadLock lock(emitters_.mapLock);
    EmitterObj* object = Find(emitter, emitters_);
    if (!object) return false;
    f(*object);
    return true;
  }
  // Emitters in both maps.
  std::size_t GetEmitterCount();

  // Priority banks.
  std::int32_t AddPriorityBank(const PriorityBankDesc& desc);
  bool SetPriorityBank(std::int32_t index, const PriorityBankDesc& desc);
  std::int32_t GetPriorityBankIndex(const char* name);
  PriorityBankManager& GetPriorityBanks() { return banks_; }

  // The mutex of the parameters, listener, groups and suspension count (for checks of the lock
  // order).
  Mutex& GetParameterMutex() { return parameterMutex_; }

  // Groups, under the parameter mutex.
  std::int32_t AddGroup(const GroupDesc& desc);
  bool SetGroup(const char* name, const GroupDesc& desc);
  std::int32_t GetGroupId(const char* name);
  void SetGroupVolume(std::int32_t group, float volume, float fade);
  void SetGroupMute(std::int32_t group, bool audible, float fade);
  // The manager itself: its effective values may be read at any time; changes go through the
  // operations above.
  const GroupManager& GetGroupManager() const { return groups_; }

  // Engine parameters and listener, under the parameter mutex; each change is handed to the
  // driver once, with its last value, at the next emitter step.
  void SetParameter(std::int32_t kind, float value);
  void SetParameterInt(std::int32_t kind, std::int32_t value);
  void SetParameters(const EngineParameters& parameters);
  void SetListenerPosition(float x, float y, float z);
  void SetListenerOrientation(const float forwardThenUp[6]);
  EngineParameters GetParameters();
  // Whether a kind waits to be handed to the driver.
  bool IsParameterChanged(std::int32_t kind);

  // The emitter thread's step: unless the output is suspended, hands the changed parameters to the
  // driver and updates the driver and the groups with dt held to 0..0.1 s; adopts the new
  // emitters; steps every emitter and queues its state change; collects the finished emitters and
  // purges the banks; then runs the queued events with no engine lock held.
  void UpdateEmitters(float dt);

  double GetStartTime() const { return startTime_; }

  // The seed of a new random generator: the engine time in whole milliseconds, or, once a test
  // has set a first seed, that seed and then the following ones.
  std::uint32_t NewRandomSeed();
  void SetRandomSeeds(std::uint32_t first);

  // The current generation of a slot (0..15).
  std::uint32_t GetGeneration(std::uint32_t slot) const {
    return slot < kGenerationSlots ? generations_[slot].load(std::memory_order_relaxed) : 0;
  }

  // What handles call: a copy adds a reference, a release drops it (and queues the source).
  void RetainHandle(const CountedHandle<DataSourceObj>& handle);
  void ReleaseHandle(const CountedHandle<DataSourceObj>& handle);
  void RetainHandle(const CountedHandle<EmitterObj>& handle);
  void ReleaseHandle(const CountedHandle<EmitterObj>& handle);

 private:
  // The handle's object (map lock of its kind held): the remembered one while its slot's
  // generation is unchanged, otherwise the one found by id, which the handle then remembers.
  template <class Object>
  Object* Find(const CountedHandle<Object>& handle, ObjectMaps<Object>& maps) {
    if (handle.object_ && handle.slot_ < kGenerationSlots && GetGeneration(handle.slot_) == handle.generation_) {
      return handle.object_;
    }
    return FindById(handle, maps);
  }
  // The object by the handle's id, which the handle then remembers.
  template <class Object>
  Object* FindById(const CountedHandle<Object>& handle, ObjectMaps<Object>& maps);
  // A handle of a new object (one reference).
  template <class Object>
  void MakeHandle(Object* object, CountedHandle<Object>& handle);
  // The object takes the next generation slot.
  void TakeSlot(EngineObject* object);
  void NextGeneration(std::uint32_t slot);

  std::int32_t DefaultGroup(std::int32_t group);
  PellUnique<StreamInterface> MakeStream(std::int32_t type, const void* parameters);
  PellUnique<DecoderInterface> MakeDecoder(std::int32_t type, const void* parameters);
  // The handle's source when it is ready, with its stream and decoder (source map lock held).
  DataSourceObj* FindReady(const DataSourceHandle& source, StreamInterface** stream, DecoderInterface** decoder);
  // A new source over a memory stream that takes `buffer` over, as the rest of `params` says.
  DataSourceHandle LoadFromMemory(void* buffer, std::int32_t size, DataSourceParams params);
  // Puts the new source in the new-source map and gives its handle; empty (and the source
  // destroyed) when the map has no room.
  DataSourceHandle Register(DataSourceObj* source);
  // On the release queue unless it is there already.
  void Queue(DataSourceObj* source);
  DataSourceObj* PopQueue();
  std::size_t QueueSize();
  void DestroySource(DataSourceObj* source);

  // One state change waiting to be reported; its handle keeps the emitter alive meanwhile.
  struct EmitterEvent {
    EmitterHandle handle;
    EmitterEventCallback callback = nullptr;
    void* userData = nullptr;
    std::int32_t code = 0;
  };
  // A voice from the driver, initialised with the track when one is given; null without a driver
  // or a voice, or for a track without channels.
  DriverSourceInterface* MakeVoice(const TrackParams* track, const VoiceSettings& settings);
  // The first buffer's size for a new emitter: 0 when it would be empty or not fit 32 bits.
  static std::int64_t TrialBufferBytes(DriverSourceInterface* voice, DecoderCursorInterface* cursor);
  // Registers the new emitter with its source and the new-emitter map (source map lock held).
  EmitterHandle AddEmitter(EmitterObj* emitter, DataSourceObj* source);
  void StopEmitter(EmitterObj* emitter, float fade);
  // Every emitter, active and new (takes the read sides of both map locks).
  template <class F>
  void ForEachEmitter(F&& f);
  // Out of the maps already, under the write side of the emitter map lock: gives the emitter's
  // voice, cursors and bank entry back and deletes it. From the emitter step its source is told
  // and queued for examination; a source being destroyed does that itself.
  void DestroyEmitter(EmitterObj* emitter, bool fromStep);
  void PostEvent(EmitterEvent event);
  void RunEvents();

  PellEngineInternal* const* reference_;
  ObjectMaps<DataSourceObj> sources_;
  std::atomic<std::int64_t> nextSourceId_{1};
  Mutex queueMutex_;
  PellArray<DataSourceObj*> releaseQueue_;

  std::atomic<std::uint32_t> generations_[kGenerationSlots] = {};
  std::atomic<std::uint32_t> nextSlot_{0};

  Mutex factoryMutex_;
  StreamFactory streamFactories_[kMaxFactories] = {};
  DecoderFactory decoderFactories_[kMaxFactories] = {};
  std::int32_t streamFactoryCount_ = 0;
  std::int32_t decoderFactoryCount_ = 0;

  ObjectMaps<EmitterObj> emitters_;
  std::atomic<std::int64_t> nextEmitterId_{1};
  PellArray<std::int64_t> finished_;  // the emitter thread's only
  Mutex eventMutex_;
  PellArray<EmitterEvent> events_;
  ListenerSnapshot listenerSnapshot_;
  PriorityBankManager banks_{&listenerSnapshot_};

  Mutex parameterMutex_;  // the parameters, listener, groups and suspend count
  GroupManager groups_;
  EngineParameters parameters_;
  float listenerPosition_[3] = {0.0f, 0.0f, 0.0f};
  float listenerVelocity_[3] = {0.0f, 0.0f, 0.0f};
  float listenerOrientation_[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // forward, then up
  bool changed_[kParamLast + 1] = {};
  std::int32_t suspendCount_ = 0;

  PellUnique<DriverInterface> driver_;
  const double startTime_;
  std::atomic<bool> fixedSeeds_{false};
  std::atomic<std::uint32_t> nextSeed_{0};
};

// The process-wide internal engine, made on first use.
PellEngineInternal* GetPellEngineInternal();
// The variable that holds it (null before the first GetPellEngineInternal and after a destroy).
PellEngineInternal* const* PellEngineInternalReference();
// Destroys the process-wide internal engine (tests; its facade's threads must have ended).
void DestroyPellEngineInternal();

}  // namespace pell
