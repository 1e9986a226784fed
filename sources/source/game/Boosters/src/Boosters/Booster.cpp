/*
 * Runs a booster from start to end: the base class handles the active flag, time, effects, trail
 * and sound, and the derived classes add their own change to the game around it. A derived Start
 * calls the base first; a derived Stop undoes its own change first and calls the base last,
 * because Stop(true) destroys the object. Ids and tokens needed for undoing are kept in params
 * between the two calls. Shared visuals depend on how many boosters of the same type are active in
 * the manager's table. Where a manager or the character is absent, the step that needs it is
 * skipped.
 */
#include "Boosters/Booster.h"

#include <algorithm>

#include "Boosters/BoosterMgr.h"
#include "GameLevel/BuddyControl.h"
#include "Boosters/ConsumablesDB.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharacterEffects.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameModes/GameModeNormalSP.h"

namespace {
// Attached with the node's position plus an unturned offset, the effect's own rotation kept.
constexpr std::uint32_t kEffectAttachFlags = 14;
// Buddy abilities 8, 9 and 10 lengthen the boosters of Speed, Fly and Power characters.
constexpr std::int32_t kLengthenAbilityBase = 8;

// The parameters as their kind's class; a prototype of another class gives a fresh default record,
// so its kind's steps find nothing to do.
template <class T>
T& As(BoosterParams& params) {
  // The fallback is one static record per class, reset on every mismatch, so nothing written to it
  // lasts: an id stored at start is back at its default at stop.
  if (T* typed = kiv::Cast<T>(&params)) return *typed;
  static T fallback;
  fallback = T();
  return fallback;
}

// Not owned: fetch it again for each use instead of storing it.
Character* MainCharacter() {
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  return manager ? manager->GetCharacter().get() : nullptr;
}

// Accepts a null effect, so callers pass the pointer from params unchecked. A missing definition
// only drops the dummy node; the effect is still attached.
void ShowEffect(ParticleSystemEntity* effect, const float offset[3], bool onDummy) {
  Character* character = MainCharacter();
  if (!effect || !character || !character->GetEffects()) return;
  const float placed[3] = {offset[0], offset[1] - 0.001f, offset[2]};
  const CharacterDef* definition = character->GetDefinition();
  const kiv::String node = onDummy && definition ? definition->fxDummy : kiv::String();
  character->GetEffects()->AttachEffect(effect, placed, node, kEffectAttachFlags);
}

void MagnetOn(MagnetDef* magnet) {
  if (magnet) MagnetManager::AttachCollector(magnet, MainCharacter());
}

void MagnetOff(MagnetDef* magnet) {
  if (magnet) MagnetManager::SetCollectorMagnet(magnet, false);
}

// Answers 0 when there is no character or ability table, which InvincibilityOff reads as nothing
// to remove.
std::int32_t InvincibilityOn() {
  Character* character = MainCharacter();
  if (!character || !character->abilities) return 0;
  return static_cast<std::int32_t>(character->abilities->AddInvincibility({false, 0.0f}));
}

// The id is cleared through the reference even when the character is gone, so stopping the same
// booster twice removes its entry once.
void InvincibilityOff(std::int32_t& id) {
  Character* character = MainCharacter();
  if (id != 0 && character && character->abilities)
    character->abilities->RemoveInvincibility(static_cast<std::uint32_t>(id));
  id = 0;
}
}  // namespace

std::int32_t Booster::GetType() const { return params->info ? params->info->type : 8; }

std::size_t Booster::ActiveOfType() const {
  const BoosterMgr* manager = BoosterMgr::Instance();
  if (!manager) return 0;
  const auto found = manager->Active().find(GetType());
  if (found == manager->Active().end()) return 0;
  // Being in the table is not enough: a booster that ran out of time stays there inactive until it
  // is removed. A booster counts itself only if the manager has already put it in the table, as
  // Start sets the flag but inserts nothing.
  return static_cast<std::size_t>(std::count_if(found->second.begin(), found->second.end(),
                                                [](const std::unique_ptr<Booster>& b) { return b->params->active; }));
}

void Booster::Start() {
  // Set before anything is counted, so that the first booster of a type finds a count of 1 below.
  params->active = true;
  const bool freeTimeFreeze = params->freeUnit && GetType() == 3;
  // Forced and granted boosters and a free unit of type 3 keep their plain duration. IsTimed() is
  // virtual, so a BoosterInvincible passes this test even when its params are untimed.
  if (params->source != BoosterMgr::kForced && params->source != BoosterMgr::kGranted && !freeTimeFreeze && IsTimed()) {
    const CharactersManager* roster = CharactersManager::Instance();
    const CharacterInfo* info = roster ? roster->GetCharacterInfo(roster->GetCurrentCharacterId()) : nullptr;
    BoosterMgr* manager = BoosterMgr::Instance();
    // The range check keeps the ability number within 8 to 10: type 0 asks for 8, type 2 for 10.
    if (info && info->type >= 0 && info->type <= 2 && manager) {
      float seconds = 0.0f;
      if (BuddyAbility* ability = manager->Buddies().LengthenBooster(kLengthenAbilityBase + info->type, seconds)) {
        // The extra time goes into params themselves, and the ability is remembered so that Stop
        // can release it.
        params->duration += seconds;
        buddyAbility = ability;
      }
    }
  }
  params->elapsed = 0.0f;
  // A second booster of the same type finds a count of 2 and adds no effect or trail; the sound
  // below is outside this check and plays for it too.
  if (ActiveOfType() == 1) {
    ShowEffect(params->startEffect.get(), params->startEffectOffset, params->startEffectOnDummy);
    Character* character = MainCharacter();
    if (params->trail && character && character->GetEffects()) {
      CharacterEffects::TrailRequest request;
      request.definition = params->trail;
      character->GetEffects()->StartTrail(request);
    }
  }
  BoosterMgr* manager = BoosterMgr::Instance();
  if (!params->soundEvent.IsEmpty() && manager && manager->playSound) manager->playSound(params->soundEvent);
}

void Booster::Stop(bool remove) {
  // Checked while the flag is still set, so the last active booster counts 1. With two running,
  // the first to stop finds 2 and leaves the visuals alone. One that has already expired is
  // inactive here and shows no second end effect.
  if (params->active && ActiveOfType() == 1) {
    Character* character = MainCharacter();
    CharacterEffects* effects = character ? character->GetEffects().get() : nullptr;
    if (params->startEffect && effects) effects->DetachEffect(params->startEffect.get());
    ShowEffect(params->endEffect.get(), params->endEffectOffset, params->endEffectOnDummy);
    if (params->trail && effects) effects->StopTrail(params->trail);
  }
  // Cleared after the release, so a later Stop(true) on an expired booster does not release the
  // ability again.
  if (buddyAbility) {
    if (BoosterMgr* manager = BoosterMgr::Instance()) manager->Buddies().ReleaseBuddyAbility(buddyAbility);
    buddyAbility = nullptr;
  }
  params->active = false;
  if (remove) {
    if (BoosterMgr* manager = BoosterMgr::Instance()) manager->RemoveActive(this);  // destroys this booster
  }
}

void Booster::Update(std::uint32_t elapsedMs) {
  // Reads the flag and not IsTimed(): an untimed BoosterInvincible reports itself as timed but
  // must never expire here.
  if (!params->timed) return;
  params->elapsed += static_cast<float>(elapsedMs) * 0.001f;
  // Reaching the duration exactly does not end it; only going past it does. Stop is virtual, so
  // the derived class undoes its change as well, and passing false keeps this object alive for the
  // caller.
  if (params->elapsed > params->duration) {
    params->elapsed = params->duration;
    Stop(false);
  }
}

float Booster::GetProgress() const {
  if (!IsTimed()) return 0.0f;
  // Avoids dividing by zero. An untimed BoosterInvincible also gets this far, but its elapsed time
  // stays at the 0 set by Start, so its progress reads 0.
  if (params->duration <= 0.0f) return params->elapsed > 0.0f ? 1.0f : 0.0f;
  return std::clamp(params->elapsed / params->duration, 0.0f, 1.0f);
}

void BoosterMagnet::Start() {
  Booster::Start();
  MagnetOn(As<BoosterMagnetParams>(*params).magnet);
}

void BoosterMagnet::Stop(bool remove) {
  MagnetOff(As<BoosterMagnetParams>(*params).magnet);
  Booster::Stop(remove);
}

void BoosterSpring::Start() {
  Booster::Start();
  auto& spring = As<BoosterSpringParams>(*params);
  // The fraction is dropped, so 3.7 gives 3 charges. Testing for at least 1 first also keeps
  // negative values away from the unsigned conversion, which would be undefined for them.
  spring.charges = spring.power >= 1.0f ? static_cast<std::uint32_t>(spring.power) : 0u;
  if (ActiveOfType() == 1) {
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->SetGeneratorsActive(true);
  }
  UseCharge();  // may end and destroy this booster
}

void BoosterSpring::Stop(bool remove) {
  // Must run before the base Stop, which clears the active flag: afterwards the last spring could
  // no longer be recognised and the generators would stay on.
  if (params->active && ActiveOfType() == 1) {
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->SetGeneratorsActive(false);
  }
  Booster::Stop(remove);
}

void BoosterSpring::UseCharge() {
  auto& spring = As<BoosterSpringParams>(*params);
  // Tests before it takes: with power 3, Start leaves 2, two more calls bring it to 0 and the next
  // one ends the booster. With a power below 1 it ends inside Start.
  if (spring.charges != 0) {
    --spring.charges;
    return;
  }
  // Done before Stop(true), since the booster and its source must not be read after that.
  if (spring.source == BoosterMgr::kManual || spring.source == BoosterMgr::kAutomatic) {
    if (BoosterMgr* manager = BoosterMgr::Instance()) manager->ConsumeBooster(1);
  }
  Stop(true);
}

void BoosterInvincible::Start() {
  Booster::Start();
  As<BoosterInvincibleParams>(*params).invincibilityId = InvincibilityOn();
}

void BoosterInvincible::Stop(bool remove) {
  // Removes its own entry by id, so invincibility entries added by others stay in place.
  InvincibilityOff(As<BoosterInvincibleParams>(*params).invincibilityId);
  Booster::Stop(remove);
}

void BoosterTimeFreeze::Start() {
  Booster::Start();
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance())
    As<BoosterTimeFreezeParams>(*params).freezeToken = mode->AddTimerFreeze();
}

void BoosterTimeFreeze::Stop(bool remove) {
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance())
    mode->RemoveTimerFreeze(As<BoosterTimeFreezeParams>(*params).freezeToken);
  Booster::Stop(remove);
}

void BoosterTimeFreeze::Update(std::uint32_t elapsedMs) {
  const GameModeNormalSP* mode = GameModeNormalSP::Instance();
  // Its own token is passed so that its own freeze is not counted; otherwise the booster would
  // hold back its own time and never run out.
  if (mode && mode->IsFrozenByOthers(As<BoosterTimeFreezeParams>(*params).freezeToken)) return;
  Booster::Update(elapsedMs);
}

void BoosterConvertCollectiblesRings::Start() {
  Booster::Start();
  const auto& convert = As<BoosterConvertCollectiblesParams>(*params);
  if (MgrCollectibles* collectibles = MgrCollectibles::Instance())
    collectibles->StartConversion(convert.templateDef, convert.percentOfEffect);
}

void BoosterConvertCollectiblesRings::Stop(bool remove) {
  if (MgrCollectibles* collectibles = MgrCollectibles::Instance()) collectibles->StopConversion();
  Booster::Stop(remove);
}

void BoosterConvertEnemies::Start() {
  Booster::Start();
  auto& convert = As<BoosterConvertEnemiesParams>(*params);
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  // Remembered because the current track index may have moved on by the time the booster stops,
  // and Stop has to turn back the same group that was converted.
  convert.group = chunks ? static_cast<std::int32_t>(chunks->GetCurrentTrackIndex()) : 0;
  if (MgrEnemies* enemies = MgrEnemies::Instance()) enemies->SetGroupConverted(convert.group, true);
}

void BoosterConvertEnemies::Stop(bool remove) {
  if (MgrEnemies* enemies = MgrEnemies::Instance())
    enemies->SetGroupConverted(As<BoosterConvertEnemiesParams>(*params).group, false);
  Booster::Stop(remove);
}

void BoosterInvincibilityMagnet::Start() {
  Booster::Start();
  auto& both = As<BoosterInvincibilityMagnetParams>(*params);
  MagnetOn(both.magnet);
  both.invincibilityId = InvincibilityOn();
}

void BoosterInvincibilityMagnet::Stop(bool remove) {
  // This reference points into params, so both effects are undone through it before the base Stop,
  // which may destroy the booster.
  auto& both = As<BoosterInvincibilityMagnetParams>(*params);
  MagnetOff(both.magnet);
  InvincibilityOff(both.invincibilityId);
  Booster::Stop(remove);
}
