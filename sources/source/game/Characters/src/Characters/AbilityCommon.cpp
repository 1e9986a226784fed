/*
 * Shared helpers for the abilities: slot effects, timing, values of the current chunk, the
 * character's visual, and contact with enemies and obstacles. The free functions keep no state and
 * work on what they are given or on the current level, chunk and frame, while Stopwatch and
 * TakeOff carry theirs from call to call. Where a chunk, effect system, visual or sound manager is
 * missing, they do nothing or return a fallback value.
 */
#include "Characters/AbilityCommon.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityBounce.h"
#include "Characters/Ability.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharacterEffects.h"
#include "Characters/CharacterVisual.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Particles/ParticleSystem.h"
#include "Particles/Shapes.h"
#include "Sound/SoundMgr.h"

void ShowSlotEffect(Character& character, const NewAbilityDef::EffectSlot& slot, std::uint32_t flags) {
  if (!slot.effect || !character.effects) return;
  const CharacterDef* definition = character.GetDefinition();
  const kiv::String node = slot.useFxDummy && definition ? definition->fxDummy : kiv::String();
  character.effects->AttachEffect(slot.effect, slot.offset, node, flags);
}

void HideSlotEffect(const NewAbilityDef::EffectSlot& slot) {
  if (!slot.effect) return;
  // Deactivated first, then released from the node that ShowSlotEffect attached it to.
  slot.effect->Deactivate();
  slot.effect->AttachToNode(nullptr, kiv::String(), CharacterEffects::kAttachFlags);
}

std::int64_t Stopwatch::Now() const {
  if (useSystemClock) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  return LevelFrameState::Instance().clockMs;
}

std::int64_t Stopwatch::Elapsed() const {
  if (paused) return pausedValue;
  // Clamped because the system clock can be set back: a start of 5000 read at 4000 gives 0, not
  // -1000.
  return std::max<std::int64_t>(Now() - start, 0);
}

void Stopwatch::Restart() {
  // While paused, Elapsed reads only pausedValue, so that is what has to be zeroed; start is left
  // alone.
  if (paused)
    pausedValue = 0;
  else
    start = Now();
}

// Returns 0 without a current chunk, the same as for a chunk that stands still. Callers that
// divide by it must test for that, as AbilityBounce::Start does.
float ChunkRunSpeed() {
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  const ChunkGridNode* chunk = chunks ? chunks->GetCurrentChunk() : nullptr;
  return chunk ? chunk->defaultSpeed : 0.0f;
}

float ChunkGroundAt(float x) {
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  const ChunkGridNode* chunk = chunks ? chunks->GetCurrentChunk() : nullptr;
  return chunk ? chunk->EvaluateAt(x) : 0.0f;
}

bool ChunkLateralPosition(float& y) {
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  const ChunkGridNode* chunk = chunks ? chunks->GetCurrentChunk() : nullptr;
  // Unlike the two functions above, this one reports a missing chunk and leaves y untouched.
  if (!chunk) return false;
  y = chunk->Entity::GetPosition()[1];
  return true;
}

namespace {

ps::ParticleSystem* SlotSystem(const NewAbilityDef::EffectSlot& slot) {
  return slot.effect ? slot.effect->GetSystem().get() : nullptr;
}

}  // namespace

void RestartSlotEffect(const NewAbilityDef::EffectSlot& slot) {
  ps::ParticleSystem* system = SlotSystem(slot);
  if (!system) return;
  // Emitters and spawners are made ready before the system is set active.
  for (const std::shared_ptr<ps::Emitter>& emitter : system->emitters) {
    emitter->emitting = 1;
    if (emitter->spawner) emitter->spawner->Reset();
  }
  system->SetActive(true);
}

void FinishSlotEmitters(const NewAbilityDef::EffectSlot& slot) {
  if (ps::ParticleSystem* system = SlotSystem(slot))
    for (const std::shared_ptr<ps::Emitter>& emitter : system->emitters) emitter->emitting = 0;
}

void StopSlotEmission(const NewAbilityDef::EffectSlot& slot) {
  if (ps::ParticleSystem* system = SlotSystem(slot)) system->StopEmitting(false);
}

// True without a system, or as soon as one spawner has finished. A looping spawner also counts as
// done, so a caller waiting on this is not held up by an endless effect. Unfinished spawners that
// do not loop, or no spawners at all, give false.
bool IsSlotEffectDone(const NewAbilityDef::EffectSlot& slot) {
  ps::ParticleSystem* system = SlotSystem(slot);
  if (!system) return true;
  bool looping = false;
  for (const std::shared_ptr<ps::Emitter>& emitter : system->emitters) {
    if (!emitter->spawner) continue;
    if (emitter->spawner->finished) return true;
    if (emitter->spawner->loop) looping = true;
  }
  return looping;
}

void ApproachForwardSpeed(AbilitySub& ability, float target, float rate) {
  Character* character = ability.GetCharacter();
  if (!character) return;
  float& v = character->velocity[0];
  // The tolerance grows with the speeds and has a floor for values below 1.
  const float tolerance = std::max({std::fabs(v), std::fabs(target), 1.0f}) * 1.1920929e-7f;
  if (std::fabs(v - target) <= tolerance) return;
  const float dt = LevelFrameState::Instance().frameTimeS;
  // The clamp to target prevents overshoot. From 10 towards 12 at rate 30 and dt 0.05, the speed
  // goes to 11.5 and then to exactly 12.
  v = v < target ? std::min(v + rate * dt, target) : std::max(v - rate * dt, target);
}

void RestoreChunkSpeed(AbilitySub& ability) {
  if (Character* character = ability.GetCharacter()) character->velocity[0] = ChunkRunSpeed();
}

void SetVisualStateLabel(Character& character, std::int32_t label) {
  if (character.visual) character.visual->SetStateLabel(label);
}

void SetVisualModelOffset(Character& character, const float offset[3]) {
  if (!character.visual) return;
  for (int i = 0; i < 3; ++i) character.visual->offset[i] = offset[i];
}

void PlayAbilitySound(const char* name) {
  if (SoundMgr* sound = SoundMgr::Instance()) sound->PlaySound(kiv::String(name), nullptr, 0.0f);
}

// Has to be polled regularly: the phase turns airborne only if a call sees the character off the
// ground within the take-off time. From then on the first grounded call ends the jump.
bool TakeOff::Ended(bool grounded) {
  if (phase == kAirborne) return grounded;
  if (phase != kTakingOff) return false;
  // Still on the ground after the take-off time: the jump never took off.
  if (stopwatch.Elapsed() > kTakeOffMs) return true;
  if (!grounded) phase = kAirborne;
  return false;
}

bool HasSuperAbility(const AbilitySub& ability) {
  AbilitiesMgr* manager = ability.GetManager();
  const std::shared_ptr<Ability> second = manager ? manager->GetAbility(AbilityKind::SuperAbility) : nullptr;
  if (!second) return false;
  // The request finds whatever stands second in the list. A character without a "SuperAbility" entry
  // (and one default ability) has a forced ability there, such as the jump itself, and a press in
  // the air would start that again from the current height.
  const Character* character = ability.GetCharacter();
  const CharacterDef* definition = character ? character->GetDefinition() : nullptr;
  if (!definition) return true;
  for (const auto& [abilityDef, role] : definition->abilities) {
    // The first entry with the same definition decides; a definition that is not in the list
    // counts as a super ability.
    if (abilityDef == second->GetDefinition()) return role != CharacterDef::kForcedAbility;
  }
  return true;
}

GameEntity* ContactEntity(const AbilityParameters* parameters) {
  // Enemy contacts carry the bounce's parameters, obstacle contacts their own type; other
  // parameters name no entity.
  if (const auto* bounce = kiv::Cast<AbilityBounce::Parameters>(parameters))
    return kiv::Cast<GameEntity>(bounce->enemy);
  if (const auto* obstacle = kiv::Cast<ObstacleContactParameters>(parameters)) return obstacle->breakable;
  return nullptr;
}

bool TryBuddiesShield(Character& character, const AbilityParameters* parameters) {
  GameEntity* entity = ContactEntity(parameters);
  GameLevel* level = GameLevel::Current();
  // The parameters are only read here, so they still belong to the event request afterwards.
  return entity && level && level->Buddies().TryShield(character, entity);
}

bool BreakObstacle(Character& character, const AbilityParameters* parameters) {
  const auto* obstacle = kiv::Cast<ObstacleContactParameters>(parameters);
  if (!obstacle || !obstacle->breakable) return false;
  obstacle->breakable->Break(character);
  return true;
}
