#pragma once
// The game's road into the audio engine: sounds by name. The sound manager owns the descriptor
// manager that reads the sound packs and the bundle handler, starts the engine with the game's
// parameters and file hooks, keeps a cache of the waves the game's sounds resolved to (each with
// its loaded data source), drops cached waves nobody uses, and creates and plays emitters.
//
// Everything here runs on the game's main thread, except the emitter event hook (Sound.h), which
// the engine calls on its emitter-update thread. That hook and the engine's copies of emitter user
// records change a cached sound's counts while the main thread reads them, so the counts are
// atomic; the cache map itself is only touched on the main thread. An entry is erased only while
// no reference and no emitter record holds it, so a game that released more references than it
// held cannot free an entry a live emitter still points at.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "audio_bundle_handler/AudioBundleHandler.h"
#include "core/KivString.h"
#include "pell.h"
#include "pell_descriptor_manager.h"
#include "pell_filesystem.h"

// The caller's 3-D record for a new emitter.
struct EmitterPlacement {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  float direction[3] = {0.0f, 0.0f, 0.0f};
};

// One cached wave. A sound reference, as the game passes it around, is a pointer to an entry
// holding one refCount; the holder gives it back with Release.
class CachedSound final : public pell::EmitterUserRecordOwner {
 public:
  explicit CachedSound(std::int64_t now) : lastUse(now) {}
  CachedSound(const CachedSound&) = delete;
  CachedSound& operator=(const CachedSound&) = delete;

  void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
  // Subtracts 1, never below 0.
  void Release() { DecrementToZero(refCount); }
  // An emitter user record names this entry: one more emitter and one more reference.
  void AddRecordUse() override;
  void DropRecordUse() override;
  // The emitter's event: 1 playing adds to playingCount, 2 paused and 4 stopped take one away.
  void OnPlayingEvent(std::int32_t event);
  // Nothing holds the entry: no reference and no emitter record.
  bool IsUnused() const {
    return refCount.load(std::memory_order_acquire) == 0 && emitterCount.load(std::memory_order_acquire) == 0;
  }

  kiv::String name;
  pell::DataSourceHandle source;
  std::int64_t lastUse;  // milliseconds of the wall clock; main thread only
  std::atomic<std::int32_t> refCount{0};
  std::int32_t waveUid = -1;
  std::int32_t holderUid = -1;
  std::atomic<std::int32_t> emitterCount{0};
  std::atomic<std::int32_t> playingCount{0};

 private:
  static void DecrementToZero(std::atomic<std::int32_t>& count);
};

class SoundMgr {
 public:
  // Milliseconds of the wall clock (seconds x 1000 + microseconds / 1000).
  using WallClock = std::function<std::int64_t()>;

  // Becomes the process-wide instance.
  SoundMgr();
  // Ends the engine (its update threads first, so no event reaches the cache any more, then its
  // emitters with their records), then the cache, the pack names, the bundle handler and the
  // descriptor manager; clears the instance.
  virtual ~SoundMgr();
  SoundMgr(const SoundMgr&) = delete;
  SoundMgr& operator=(const SoundMgr&) = delete;

  static SoundMgr* Instance();
  // The engine's memory hooks as the game supplies them: zero-filled heap blocks; free ignores null.
  static pell::PellMemoryHooks MemoryHooks();
  static std::int64_t SystemWallClock();
  // The clock of lastUse and the age purge (the system's wall clock by default).
  void SetWallClock(WallClock clock) { clock_ = std::move(clock); }

  // Starts the engine, stores the load mode, sets the game's engine parameters (clamped linear
  // distance model, Doppler factor 2, speed of sound 1497, no enhanced 3-D) and installs the
  // file hooks.
  void Init(std::int32_t loadMode, const pell::PellFileOps& hooks);
  bool InitDescriptorManager(const kiv::String& path, std::int32_t deviceLevel);
  // The pack's name, or the empty string.
  kiv::String LoadSoundPack(const kiv::String& path);
  // Erases every entry nothing holds, whatever its age.
  void PurgeUnused();
  // Erases the entries with a loaded source that nothing held for PurgeAge milliseconds.
  void Update();
  void PreloadSounds(const std::vector<kiv::String>& names, std::int32_t mode);
  void PreloadSoundSet(const std::vector<kiv::String>& names, std::int32_t mode);

  // Sound references (one refCount held by the caller), or null.
  CachedSound* FindSound(const kiv::String& name, bool async);
  CachedSound* FindSoundByUid(std::int32_t uid, const kiv::String& name, bool async);
  // Never loads.
  CachedSound* GetCachedSound(const kiv::String& name);
  pell::DataSourceHandle CreateDataSource(std::int32_t waveUid, const kiv::String& name, bool async);
  pell::EmitterHandle CreateSoundEmitter(const kiv::String& name, const EmitterPlacement* placement, bool async);
  // Loads and creates asynchronously, then plays with the fade-in (seconds).
  pell::EmitterHandle PlaySound(const kiv::String& name, const EmitterPlacement* placement, float fadeIn);
  void SetListenerOrientation(const float forward[3], const float up[3]);

  pell::DescriptorManager& GetDescriptorManager() { return descriptors_; }
  pell::AudioBundleHandler& GetBundleHandler() { return bundles_; }
  const std::vector<kiv::String>& GetLoadedPacks() const { return packs_; }
  // The cache by wave UID.
  const std::map<std::int32_t, CachedSound>& GetCache() const { return cache_; }
  std::int64_t Now() const { return clock_(); }

  // The conversion mode of new data sources: 0 keeps the descriptions' mode, 3 raw PCM, 2 RAM
  // buffer, any other none.
  std::int32_t LoadMode = 0;
  // Milliseconds an unused entry with a loaded source is kept; 0 or less keeps them all.
  std::int64_t PurgeAge = 10000;

 private:
  pell::DescriptorManager descriptors_;
  pell::AudioBundleHandler bundles_;
  std::vector<kiv::String> packs_;
  std::map<std::int32_t, CachedSound> cache_;
  WallClock clock_ = &SystemWallClock;
};
