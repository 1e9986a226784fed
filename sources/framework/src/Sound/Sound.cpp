/*
 * Turns a cached sound into engine emitters and routes their events. CreateEmitter takes the
 * parameters from the descriptor manager, overlays the caller's placement, creates the emitter and
 * attaches both the event hook and a user record naming the cache entry. When an event arrives,
 * OnEmitterEvent reads that record back, updates the entry's playing count and calls the user
 * callback that SetCallback stored in it.
 */
#include "Sound/Sound.h"

#include <memory>

#include "Sound/SoundMgr.h"
#include "core/Log.h"

pell::EmitterHandle Sound::CreateEmitter(CachedSound* sound, const EmitterPlacement* placement, bool async) {
  pell::EmitterHandle emitter;
  if (!sound) return emitter;
  pell::EmitterParams params;
  SoundMgr* manager = SoundMgr::Instance();
  if (!manager) return emitter;
  const std::int32_t result = manager->GetDescriptorManager().GetEmitterInfo(sound->holderUid, params);
  if (result != 0) {
    KIV_LOG(kiv::kLogError, "[SoundMgr] Failed to get emitter info for '%s', error %d", sound->name.CStr(), result);
  } else {
    // The placement counts only for a sound described as positional; otherwise the described
    // parameters stay as they are.
    if (placement && params.positional) {
      for (int i = 0; i < 3; ++i) {
        params.position[i] = placement->position[i];
        params.velocity[i] = placement->velocity[i];
        params.direction[i] = placement->direction[i];
      }
    }
    pell::PellEngine* engine = pell::GetPellEngine();
    emitter = async ? engine->CreateEmitterAsync(sound->source, params) : engine->CreateEmitter(sound->source, params);
    if (engine->IsValid(emitter)) {
      engine->SetEmitterEventCallback(emitter, &Sound::OnEmitterEvent, nullptr);
      // The record the engine keeps holds one reference and one emitter count of the entry for as
      // long as the emitter lives.
      engine->SetEmitterCallback(emitter, pell::EmitterUserRecord(sound, nullptr, nullptr));
    } else {
      KIV_LOG(kiv::kLogError, "[SoundMgr] Failed to create emitter for '%s'", sound->name.CStr());
    }
  }
  // Reached after a failed creation too, so a failed attempt also restarts the entry's purge age.
  sound->lastUse = manager->Now();
  return emitter;
}

pell::EmitterHandle Sound::Play(CachedSound* sound, const EmitterPlacement* placement, float fadeIn) {
  pell::EmitterHandle emitter = CreateEmitter(sound, placement, true);
  pell::GetPellEngine()->Play(emitter, fadeIn);
  return emitter;
}

void Sound::ForEachEmitter(CachedSound* sound, EmitterFunction function, const float* argument) {
  if (!sound) return;
  const std::int32_t count = sound->emitterCount.load(std::memory_order_acquire);
  if (count == 0) return;
  constexpr std::int32_t kOnStack = 16;
  pell::EmitterHandle local[kOnStack];
  std::unique_ptr<pell::EmitterHandle[]> heap;
  pell::EmitterHandle* emitters = local;
  std::int32_t capacity = kOnStack;
  // Up to 16 handles use the array on the stack; a count of 17 allocates 17 on the heap, which the
  // unique_ptr frees on return.
  if (count > kOnStack) {
    heap = std::make_unique<pell::EmitterHandle[]>(static_cast<std::size_t>(count));
    emitters = heap.get();
    capacity = count;
  }
  const std::int32_t found = pell::GetPellEngine()->GetEmitters(sound->source, emitters, capacity);
  for (std::int32_t i = 0; i < found; ++i) function(&emitters[i], *argument);
}

void Sound::StopEmitter(pell::EmitterHandle* emitter, float fadeOut) { pell::GetPellEngine()->Stop(*emitter, fadeOut); }

void Sound::SetCallback(const pell::EmitterHandle& emitter, pell::EmitterEventCallback callback, void* data) {
  pell::PellEngine* engine = pell::GetPellEngine();
  if (!engine->IsValid(emitter)) return;
  // Changes the stored record instead of building a new one: without its owner, OnEmitterEvent
  // could no longer update the entry's playing count.
  pell::EmitterUserRecord record = engine->GetEmitterCallback(emitter);
  record.SetCallback(callback, data);
  engine->SetEmitterCallback(emitter, record);
}

float Sound::GetDuration(const pell::EmitterHandle& emitter) {
  pell::PellEngine* engine = pell::GetPellEngine();
  return engine->GetDuration(engine->GetDataSource(emitter));
}

bool Sound::IsPaused(const pell::EmitterHandle& emitter) {
  pell::PellEngine* engine = pell::GetPellEngine();
  // The state is tested as a mask, so other bits may be set beside 2. An invalid handle counts as
  // not paused.
  return engine->IsValid(emitter) && (engine->GetEmitterState(emitter) & 2) != 0;
}

void Sound::OnEmitterEvent(pell::EmitterHandle* emitter, void*, std::int32_t event) {
  const pell::EmitterUserRecord record = pell::GetPellEngine()->GetEmitterCallback(*emitter);
  // The engine's records name only cache entries (CreateEmitter is what stores them).
  if (auto* owner = static_cast<CachedSound*>(record.GetOwner())) owner->OnPlayingEvent(event);
  // Runs after the playing count has changed, so the callback sees the new count.
  if (pell::EmitterEventCallback callback = record.GetCallback()) callback(emitter, record.GetUserData(), event);
}
