/*
 * Turns a level's booster record into a parameter prototype that the booster manager copies for
 * each activation. Post-initialisation reads the type name, makes the parameter object of that
 * type, fills the shared part from the consumables row and the record, then adds the values
 * special to the type and registers the result. The definition keeps only a weak reference to the
 * prototype, which its destructor uses to withdraw it. The consumables table, the current
 * character and the manager must therefore exist before post-initialisation, or the prototype
 * comes out incomplete or is not registered.
 */
#include "Boosters/BoosterDef.h"

#include "Boosters/BoosterMgr.h"
#include "Boosters/BoosterParams.h"
#include "Boosters/ConsumablesDB.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharactersManager.h"
#include "Entities/Collectibles/CollectibleDef.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "mirel/EntityParamReader.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "Entities/TraiDef.h"
#include "GameLevel/GameLevel.h"
#include "Profile/InventoryItems.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

const kiv::String BoosterDef::kRecordType("BoosterDef");
const kiv::String BoosterDef::kParamBoosterType("BoosterType");
const kiv::String BoosterDef::kParamDuration("Duration");
const kiv::String BoosterDef::kParamMagnet("Magnet");
const kiv::String BoosterDef::kParamSoundEvent("SoundEvent");
const kiv::String BoosterDef::kParamParticleSystemSlot("ParticleSystemSlot");
const kiv::String BoosterDef::kParamParticleSystemOffset("ParticleSystemOffset");
const kiv::String BoosterDef::kParamUseFXDummy("UseFXDummy");
const kiv::String BoosterDef::kParamParticleSystemSlotEnd("ParticleSystemSlotEnd");
const kiv::String BoosterDef::kParamParticleSystemOffsetEnd("ParticleSystemOffsetEnd");
const kiv::String BoosterDef::kParamUseFXDummyEnd("UseFXDummyEnd");
const kiv::String BoosterDef::kParamPercentOfEffect("PercentOfEffect");
const kiv::String BoosterDef::kParamMul("Mul");
const kiv::String BoosterDef::kParamTemplate("Template");
const kiv::String BoosterDef::kParamUseCharacterTrailSkill("UseCharacterTrailSkill");
const kiv::String BoosterDef::kParamTrail("Trail");

namespace {
// The effect slot a parameter holds: an embedded slot record or a path to one.
ParticleSystemSlot* SlotOf(const DataEntity& record, const kiv::String& name) {
  if (!record.HasParamValue(name, 0)) return nullptr;
  const std::shared_ptr<EntityParam> param = record.FindParam(name);
  if (!param) return nullptr;
  // An embedded record decides the matter: if it is not a slot the cast gives null, and the
  // parameter is not tried as a path.
  if (DataEntity* embedded = param->GetEntityAt(0)) return kiv::Cast<ParticleSystemSlot>(embedded);
  ParticleSystemSlot* slot = nullptr;
  EntityParamReader::ReadRef(record, slot, name);
  return slot;
}

// A particle-system entity made from the slot's system, shared by the prototype and its copies; it
// leaves the scene when the last holder lets it go.
std::shared_ptr<ParticleSystemEntity> MakeEffect(ParticleSystemSlot* slot) {
  // A null result means no effect, and Fill then leaves the offset and dummy settings at their
  // defaults.
  if (!slot || slot->slotType == ParticleSystemSlot::kEmpty || !slot->particleSystem) return nullptr;
  auto* effect = new ParticleSystemEntity(slot->particleSystem->GetTemplate());
  effect->Create(slot->particleSystem);
  // The deleter unlinks the entity in place of deleting it, so the shared pointer never frees the
  // entity directly.
  return std::shared_ptr<ParticleSystemEntity>(effect, [](ParticleSystemEntity* entity) { entity->Unlink(); });
}

// The entity a path parameter names in the loaded project, when it is of the class.
template <class T>
T* FindByPath(const DataEntity& record, const kiv::String& name) {
  mirel::Path path;
  mirel::Project* project = mirel::Project::Instance();
  // A missing project, parameter or path gives null, as does an entity of another class, so
  // callers treat the reference as optional.
  if (!project || !record.HasParamValue(name, 0) || !record.GetPath(name, &path) || path.components.Empty())
    return nullptr;
  return kiv::Cast<T>(project->FindEntity(path));
}

bool IsRunningLevel() {
  const GameLevel* level = GameLevel::Current();
  return level && level->IsGameplay();
}
}  // namespace

BoosterDef::BoosterDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}

// The lock fails when nothing was registered or the manager has already dropped the prototype, as
// it does at the end of a run. Withdrawal goes by pointer and not by type, so a prototype that
// another definition of the same type registered later stays in place.
BoosterDef::~BoosterDef() {
  BoosterMgr* manager = BoosterMgr::Instance();
  if (const std::shared_ptr<BoosterParams> prototype = registered_.lock(); manager && prototype)
    manager->UnregisterParams(prototype.get());
}

bool BoosterDef::ParseBoosterType(const kiv::String& text, std::int32_t& type) {
  // The one table of booster names is the booster inventory's, which the saved slots read too.
  type = text.IsNull() ? static_cast<std::int32_t>(kUnknown) : BoosterInventory::ParseType(text.View());
  return type != kUnknown;
}

void BoosterDef::PostInit() {
  // A second pass would build new effects and a new prototype that replaces the registered one.
  if (GetFlags() & kFlagPostInitialised) return;
  DataEntity::PostInit();
  CreateBooster();
}

// The row is looked up first, so a type without one returns before any effect entity is made.
// Everything after that is optional: a missing parameter leaves the default of the prototype.
bool BoosterDef::Fill(BoosterParams& params) {
  const ConsumablesDB* table = ConsumablesDB::Instance();
  params.info = table ? table->GetBoosterInfo(boosterType) : nullptr;
  if (!params.info) return false;
  const CharactersManager* roster = CharactersManager::Instance();
  const std::int32_t character = roster ? roster->GetCurrentCharacterId() : 0;
  // The row's level parameter type decides what the character's number means. A value of 12 in a
  // duration row gives a timed booster with duration 12; in a power row it gives power 12 and
  // leaves the timing alone. A character without an entry changes neither field.
  const auto value = params.info->valueByCharacter.find(character);
  if (value != params.info->valueByCharacter.end()) {
    if (params.info->levelParameterType == kLevelValueDuration) {
      params.duration = value->second;
      params.timed = true;
    } else if (params.info->levelParameterType == kLevelValuePower) {
      params.power = value->second;
    }
  }
  params.startEffect = MakeEffect(SlotOf(*this, kParamParticleSystemSlot));
  if (params.startEffect) {
    if (HasParamValue(kParamParticleSystemOffset, 0)) GetVec3f(kParamParticleSystemOffset, params.startEffectOffset);
    if (HasParamValue(kParamUseFXDummy, 0)) GetBool(kParamUseFXDummy, &params.startEffectOnDummy);
  }
  params.endEffect = MakeEffect(SlotOf(*this, kParamParticleSystemSlotEnd));
  if (params.endEffect) {
    if (HasParamValue(kParamParticleSystemOffsetEnd, 0))
      GetVec3f(kParamParticleSystemOffsetEnd, params.endEffectOffset);
    if (HasParamValue(kParamUseFXDummyEnd, 0)) GetBool(kParamUseFXDummyEnd, &params.endEffectOnDummy);
  }
  kiv::String sound;
  if (HasParamValue(kParamSoundEvent, 0)) GetString(kParamSoundEvent, &sound);
  // The word "none", in any letter case, is stored as a null string, the same as a missing sound
  // parameter.
  params.soundEvent = (!sound.IsNull() && kiv::StringEqualsNoCase(sound, "none")) ? kiv::String() : sound;
  bool characterTrail = false;
  if (HasParamValue(kParamUseCharacterTrailSkill, 0)) GetBool(kParamUseCharacterTrailSkill, &characterTrail);
  // The character's own trail replaces the record's trail here; if the character has no definition
  // the trail is null, and the record's path is not used as a fallback.
  if (characterTrail) {
    const CharacterDef* definition = CharactersManager::GetCharacterDef(character);
    params.trail = definition ? definition->skillTrail : nullptr;
  } else {
    params.trail = FindByPath<TraiDef>(*this, kParamTrail);
  }
  return true;
}

void BoosterDef::CreateBooster() {
  kiv::String name;
  if (HasParamValue(kParamBoosterType, 0)) GetString(kParamBoosterType, &name);
  // The result can be ignored because a failed parse sets the type to 8, which ends in the default
  // branch below.
  ParseBoosterType(name, boosterType);
  std::shared_ptr<BoosterParams> params;
  switch (boosterType) {
    case kMagnet:
    case kInvincibilityMagnet: {
      if (!IsRunningLevel()) return;
      MagnetDef* magnet = nullptr;
      // The reference stays null when it cannot be read, and the prototype is registered all the
      // same.
      EntityParamReader::ReadRef(*this, magnet, kParamMagnet);
      if (boosterType == kMagnet) {
        auto made = std::make_shared<BoosterMagnetParams>();
        if (!Fill(*made)) return;
        made->magnet = magnet;
        params = made;
      } else {
        auto made = std::make_shared<BoosterInvincibilityMagnetParams>();
        if (!Fill(*made)) return;
        made->magnet = magnet;
        params = made;
      }
      break;
    }
    case kSpring: {
      auto made = std::make_shared<BoosterSpringParams>();
      if (!Fill(*made)) return;
      params = made;
      break;
    }
    case kInvincible: {
      auto made = std::make_shared<BoosterInvincibleParams>();
      if (!Fill(*made)) return;
      params = made;
      break;
    }
    case kTimeFreeze: {
      auto made = std::make_shared<BoosterTimeFreezeParams>();
      if (!Fill(*made)) return;
      // Kept apart from the normal duration, which Fill takes from the table. The manager swaps it
      // in when the unit being activated is a free one.
      if (HasParamValue(kParamDuration, 0)) GetFloat(kParamDuration, &made->freeDuration);
      params = made;
      break;
    }
    case kConvertCollectiblesRings: {
      auto made = std::make_shared<BoosterConvertCollectiblesParams>();
      if (!Fill(*made)) return;
      if (HasParamValue(kParamPercentOfEffect, 0)) GetFloat(kParamPercentOfEffect, &made->percentOfEffect);
      made->templateDef = FindByPath<CollectibleDef>(*this, kParamTemplate);
      params = made;
      break;
    }
    case kConvertEnemies: {
      auto made = std::make_shared<BoosterConvertEnemiesParams>();
      if (!Fill(*made)) return;
      if (HasParamValue(kParamMul, 0)) GetFloat(kParamMul, &made->mul);
      params = made;
      break;
    }
    default:
      // A null name is logged as empty text, since a null pointer must not reach %s.
      KIV_LOG(kiv::kLogError, "Can't create booster from def: %s", GetName().IsNull() ? "" : GetName().CStr());
      return;
  }
  if (BoosterMgr* manager = BoosterMgr::Instance()) {
    // The manager holds the owning reference. Without a manager the prototype dies at the end of
    // this call and the weak reference stays empty.
    registered_ = params;
    manager->RegisterParams(params);
  }
}
