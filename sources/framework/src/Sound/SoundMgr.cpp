/*
 * Resolves sound names to waves, keeps one cache entry per wave and has emitters made from the
 * entries. The descriptor manager turns a name into a wave UID and a holder UID; FindSoundByUid
 * finds or fills the entry under the wave UID and returns it with one reference. PlaySound,
 * CreateSoundEmitter and PreloadSoundSet give that reference back before they return, so from then
 * on it is the emitter's record that holds the entry. Update and PurgeUnused erase entries that
 * nothing holds.
 */
#include "Sound/SoundMgr.h"

#include <sys/time.h>

#include <cstdlib>
#include <cstring>

#include "Sound/Sound.h"
#include "core/Log.h"
#include "pell_descriptor_sheet.h"

namespace {

SoundMgr* g_instance = nullptr;

// A request for 0 bytes is raised to 1, because calloc may return null for size zero, which would
// look like a failed allocation.
void* AllocateZeroed(std::size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
void* AllocateWithCategory(std::size_t size, std::uint32_t, const char*, const char*, int) {
  return AllocateZeroed(size);
}
void* Allocate(std::size_t size, const char*, const char*, int) { return AllocateZeroed(size); }
void Free(void* block) { std::free(block); }

}  // namespace

void CachedSound::DecrementToZero(std::atomic<std::int32_t>& count) {
  std::int32_t value = count.load(std::memory_order_relaxed);
  // A plain fetch_sub could take the count below 0. When the exchange fails it reloads value, so
  // the loop tests the fresh count: of two threads releasing a count of 1, one stores 0 and the
  // other sees 0 and stops.
  while (value > 0 && !count.compare_exchange_weak(value, value - 1, std::memory_order_acq_rel)) {
  }
}

void CachedSound::AddRecordUse() {
  emitterCount.fetch_add(1, std::memory_order_relaxed);
  refCount.fetch_add(1, std::memory_order_relaxed);
}

void CachedSound::DropRecordUse() {
  DecrementToZero(emitterCount);
  DecrementToZero(refCount);
}

void CachedSound::OnPlayingEvent(std::int32_t event) {
  if (event == 1) {
    playingCount.fetch_add(1, std::memory_order_relaxed);
  } else if (event == 2 || event == 4) {
    DecrementToZero(playingCount);
  }
}

SoundMgr::SoundMgr() { g_instance = this; }

SoundMgr::~SoundMgr() {
  // The engine's threads deliver events to the cache entries and its emitters hold records that
  // point at them: both end before the cache does.
  pell::DestroyPellEngine();
  cache_.clear();
  if (g_instance == this) g_instance = nullptr;
}

SoundMgr* SoundMgr::Instance() { return g_instance; }

pell::PellMemoryHooks SoundMgr::MemoryHooks() {
  pell::PellMemoryHooks hooks;
  hooks.allocCategory = &AllocateWithCategory;
  hooks.alloc = &Allocate;
  hooks.free = &Free;
  return hooks;
}

std::int64_t SoundMgr::SystemWallClock() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

void SoundMgr::Init(std::int32_t loadMode, const pell::PellFileOps& hooks) {
  pell::PellEngine* engine = pell::GetPellEngine();
  engine->Initialize();
  LoadMode = loadMode;
  engine->SetParameterInt(2, 2);     // linear distance, clamped
  engine->SetParameter(0, 2.0f);     // Doppler factor
  engine->SetParameter(1, 1497.0f);  // speed of sound
  engine->SetParameterInt(3, 0);     // enhanced 3-D off
  // The engine made its file system with its own hooks; the game's replace them from here on.
  pell::PellSetFileOps(hooks);
}

bool SoundMgr::InitDescriptorManager(const kiv::String& path, std::int32_t deviceLevel) {
  // Drops unheld entries without waiting for PurgeAge before the new descriptions load; entries
  // still held survive with the UIDs they were resolved to.
  PurgeUnused();
  pell::DescriptorLoadParams params;
  params.name = path.CStr();
  params.deviceLevel = deviceLevel;
  const std::int32_t result = descriptors_.Initialize(params);
  if (result != 0) {
    KIV_LOG(kiv::kLogError, "[SoundMgr] Failed to init DescriptorManager. (error code 0x%x)",
            static_cast<unsigned>(result));
    return false;
  }
  return true;
}

kiv::String SoundMgr::LoadSoundPack(const kiv::String& path) {
  KIV_LOG(kiv::kLogInfo, "[SoundMgr] Loading binary soundpack %s", path.CStr());
  PurgeUnused();
  pell::DescriptorLoadParams params;
  params.name = path.CStr();
  std::int32_t id = -1;
  const std::int32_t result = descriptors_.OpenPack(params, &id);
  if (result != 0) {
    KIV_LOG(kiv::kLogError, "[SoundMgr] Sound pack %s has failed to load! (error code 0x%x)", path.CStr(),
            static_cast<unsigned>(result));
    return {};
  }
  // The name the descriptor manager reports, not the path, is recorded and returned. A pack that
  // opened but has no name gives the empty string and is not added to the list.
  const char* name = descriptors_.GetPackName(id);
  if (!name) return {};
  packs_.emplace_back(name);
  return packs_.back();
}

void SoundMgr::PurgeUnused() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    // Erasing invalidates the iterator, so the walk continues from the one erase returns.
    it = it->second.IsUnused() ? cache_.erase(it) : std::next(it);
  }
}

void SoundMgr::Update() {
  if (PurgeAge < 1 || cache_.empty()) return;
  const std::int64_t now = Now();
  for (auto it = cache_.begin(); it != cache_.end();) {
    CachedSound& entry = it->second;
    // Renewing lastUse here makes the age count from the last time the entry was seen held. With
    // PurgeAge 10000, an entry last renewed at 5000 stays at 14999 and goes at 15000. A source
    // with id -1 is renewed as well, so this method does not erase its entry, though PurgeUnused
    // can.
    if (entry.source.GetId() == -1 || !entry.IsUnused()) {
      entry.lastUse = now;
      ++it;
    } else if (now - entry.lastUse < PurgeAge) {
      ++it;
    } else {
      it = cache_.erase(it);
    }
  }
}

void SoundMgr::PreloadSounds(const std::vector<kiv::String>& names, std::int32_t mode) {
  // CreateDataSource reads the member and takes no mode argument, so the mode is set for the loop
  // and put back afterwards. Waves already in the cache keep the mode they were loaded with.
  const std::int32_t saved = LoadMode;
  LoadMode = mode;
  // Async is false, so sources load through the engine's synchronous call, unlike in
  // PreloadSoundSet.
  for (const kiv::String& name : names) CreateSoundEmitter(name, nullptr, false);
  LoadMode = saved;
}

void SoundMgr::PreloadSoundSet(const std::vector<kiv::String>& names, std::int32_t mode) {
  const std::int32_t saved = LoadMode;
  LoadMode = mode;
  for (const kiv::String& name : names) {
    pell::PlayRules rules;
    descriptors_.GetPlayRules(name.CStr(), rules);
    // A name without children is loaded itself; for one with children, the children's waves are
    // loaded instead.
    if (rules.childrenCount < 1) {
      CreateSoundEmitter(name, nullptr, true);
      continue;
    }
    std::vector<std::int32_t> children(rules.childrenCount, -1);
    descriptors_.GetChildren(name.CStr(), children.data(), static_cast<std::int32_t>(children.size()));
    for (const std::int32_t uid : children) {
      // Released at once: the entry stays cached with no holder until a purge takes it. A child
      // first cached here carries the parent's name, as only its UID is known.
      if (CachedSound* sound = FindSoundByUid(uid, name, true)) sound->Release();
    }
  }
  LoadMode = saved;
}

CachedSound* SoundMgr::FindSound(const kiv::String& name, bool async) {
  const std::int32_t uid = descriptors_.GetUid(name.CStr());
  if (uid == -1) {
    KIV_LOG(kiv::kLogError, "[SoundMgr] Couldn't find UID for %s", name.CStr());
    return nullptr;
  }
  return FindSoundByUid(uid, name, async);
}

CachedSound* SoundMgr::FindSoundByUid(std::int32_t uid, const kiv::String& name, bool async) {
  std::int32_t wave = -1, holder = -1;
  const std::int32_t result = descriptors_.ResolveSound(uid, &wave, &holder);
  // This result gives null without a log line; other failures are logged.
  if (result == pell::kDescriptorNotNow) return nullptr;
  if (result != 0) {
    KIV_LOG(kiv::kLogError, "[SoundMgr] Failed to get Uid for '%s'", name.CStr());
    return nullptr;
  }
  // The key is the wave, not the UID asked for, so two sounds that resolve to one wave share an
  // entry, with the name and holder UID of whichever came first.
  auto it = cache_.find(wave);
  if (it == cache_.end()) {
    pell::DataSourceHandle source = CreateDataSource(wave, name, async);
    // The entry can be neither copied nor moved, so it is built in place from the time alone and
    // filled afterwards. A map keeps its address while other entries come and go, which the
    // returned pointers and the emitter records rely on.
    it = cache_.try_emplace(wave, Now()).first;
    it->second.name = name;
    it->second.source = std::move(source);
    it->second.waveUid = wave;
    it->second.holderUid = holder;
  }
  // The entry stays cached even when this gives null, so the next call for the wave asks the
  // engine again and creates no second source.
  if (!pell::GetPellEngine()->IsDataSourceLoaded(it->second.source)) return nullptr;
  it->second.Retain();
  return &it->second;
}

CachedSound* SoundMgr::GetCachedSound(const kiv::String& name) {
  std::int32_t wave = -1, holder = -1;
  // An unresolved name and a cache miss both give null without a log line, and a miss adds no
  // entry.
  if (descriptors_.ResolveSound(name.CStr(), &wave, &holder) != 0) return nullptr;
  const auto it = cache_.find(wave);
  if (it == cache_.end() || !pell::GetPellEngine()->IsDataSourceLoaded(it->second.source)) return nullptr;
  it->second.Retain();
  return &it->second;
}

pell::DataSourceHandle SoundMgr::CreateDataSource(std::int32_t waveUid, const kiv::String& name, bool async) {
  pell::DataSourceParams params;
  const std::int32_t result = descriptors_.GetDataSourceInfo(waveUid, params);
  pell::PellEngine* engine = pell::GetPellEngine();
  if (result == 0) {
    if (LoadMode != 0) {
      const std::uint32_t conversion = LoadMode == 3 ? pell::kLoadRaw : LoadMode == 2 ? pell::kLoadRamBuffer : 0u;
      // Keeps the upper 16 bits of the described flags and replaces the lower 16: in mode 1,
      // 0x00050003 becomes 0x00050000.
      params.flags = (params.flags & 0xFFFF0000u) | conversion;
    }
    return async ? engine->LoadDataSourceAsync(params) : engine->LoadDataSource(params);
  }
  if (result == pell::kDescriptorUnknownCodec && params.streamParameters) {
    params.flags = pell::kLoadAsync;
    const char* file = static_cast<const char*>(params.streamParameters);
    const char* dot = std::strrchr(file, '.');
    // For "a.pab" the text after the last dot is "pab", so the bundle handler makes the source.
    // Without a dot the whole string is compared, which avoids using a null pointer.
    if (std::strcmp(dot ? dot + 1 : file, "pab") == 0) return bundles_.CreateDataSource(name.CStr(), params);
  }
  KIV_LOG(kiv::kLogError, "[SoundMgr] Failed to get data source info.");
  return {};
}

pell::EmitterHandle SoundMgr::CreateSoundEmitter(const kiv::String& name, const EmitterPlacement* placement,
                                                 bool async) {
  CachedSound* sound = FindSound(name, async);
  pell::EmitterHandle emitter = Sound::CreateEmitter(sound, placement, async);
  // The emitter's record took its own reference, so the entry stays held while the emitter lives.
  // Keeping this one would stop the count from returning to 0, and the entry would never be
  // purged.
  if (sound) sound->Release();
  return emitter;
}

pell::EmitterHandle SoundMgr::PlaySound(const kiv::String& name, const EmitterPlacement* placement, float fadeIn) {
  CachedSound* sound = FindSound(name, true);
  pell::EmitterHandle emitter = Sound::Play(sound, placement, fadeIn);
  if (sound) sound->Release();
  return emitter;
}

void SoundMgr::SetListenerOrientation(const float forward[3], const float up[3]) {
  pell::GetPellEngine()->SetListenerOrientation(forward[0], forward[1], forward[2], up[0], up[1], up[2]);
}
