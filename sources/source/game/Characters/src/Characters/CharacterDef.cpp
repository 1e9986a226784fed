/*
 * Fills a character definition from the parameters of its data record and turns path parameters
 * into pointers to other entities of the project. SyncTransformFromNode reads the values,
 * materials, abilities, effects and trail, while OnCreated settles the skill, which needs the
 * current level's booster control. Ability and effect paths that lead nowhere or to another type
 * are passed over without a report, so users of the definition must expect unset effects and
 * shorter lists.
 */
#include "Characters/CharacterDef.h"

#include "Characters/NewAbilityDef.h"
#include "Entities/MaterialEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "Entities/TraiDef.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/GameLevel.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Project.h"

const kiv::String CharacterDef::kRecordType("MainCharacterDef");
const kiv::String NewAbilityDef::kRecordType("AbilityDef");

namespace {

DataEntity* Resolve(const mirel::Path& path) {
  mirel::Project* project = mirel::Project::Instance();
  // An empty path counts as unset and gives null without a search, as does a missing project.
  return project && !path.components.Empty() ? project->FindEntity(path) : nullptr;
}

}  // namespace

void CharacterDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  GetFloat(kiv::String("GroundNearDistance"), &groundNearDistance);
  GetString(kiv::String("Model"), &model);
  GetString(kiv::String("AnimStateSet"), &stateSet);
  GetFloat(kiv::String("Mass"), &mass);
  GetString(kiv::String("ShapeDef"), &shapeDef);

  bool multi = false;
  GetBool(kiv::String("UseMultiMaterials"), &multi);
  materials.clear();
  EntityParamReader::ReadList(*this, materials, kiv::String("Materials"), multi);
  EntityParamReader::ReadRef(*this, shadowMaterial, kiv::String("MaterialShadow"));
  // The group is read only along with a shadow material; otherwise the field keeps its value.
  if (shadowMaterial) GetInt(kiv::String("ShadowsCastGroup"), &shadowCastGroup);

  // ReadAbilities appends, so without this a second sync would double the list. The entries end up
  // grouped by role: one default, one super and two forced abilities take places 0, 1, and 2 to 3.
  abilities.clear();
  ReadAbilities("DefaultAbility", kDefaultAbility);
  ReadAbilities("SuperAbility", kSuperAbility);
  ReadAbilities("ForcedAbilities", kForcedAbility);

  GetFloat(kiv::String("AirAccelerationFactor"), &airAccelerationFactor);
  GetBool(kiv::String("IsTail"), &isTail);
  if (isTail) {
    GetString(kiv::String("TailModel"), &tailModel);
    GetString(kiv::String("TailDummy"), &tailDummy);
    GetString(kiv::String("TailStateSet"), &tailStateSet);
  }
  GetString(kiv::String("FXDummy"), &fxDummy);

  ReadEffect("PSSlotDamaged", "PSOffsetDamaged", "UseFXDummyDamaged", damagedEffect, damagedOffset, damagedUseDummy);
  ReadEffect("PSSlotKeepRings", "PSOffsetKeepRings", "UseFXDummyKeepRings", keepRingsEffect, keepRingsOffset,
             keepRingsUseDummy);
  ReadEffect("PSSlotBonusMode", "PSOffsetBonusMode", "UseFXDummyBonusMode", bonusModeEffect, bonusModeOffset,
             bonusModeUseDummy);

  mirel::Path trail;
  if (HasParamValue(kiv::String("TrailSkill"), 0) && GetPath(kiv::String("TrailSkill"), &trail, 0))
    skillTrail = kiv::Cast<TraiDef>(Resolve(trail));
}

void CharacterDef::OnCreated() {
  GameEntity::OnCreated();
  mirel::Path path;
  if (!HasParamValue(kiv::String("Skill"), 0) || !GetPath(kiv::String("Skill"), &path, 0)) return;
  DataEntity* booster = Resolve(path);
  std::int32_t type = kNoSkill;
  // A path that names nothing, or no booster definition, leaves the character without a skill.
  const GameLevel* level = GameLevel::Current();
  // The lookup writes to a separate variable so that skill changes only when it succeeds; without
  // a current level skill stays as it was.
  if (booster && level && level->Boosters().SkillBoosterType(*booster, type)) skill = type;
}

void CharacterDef::ReadAbilities(const char* parameter, std::int32_t role) {
  const std::shared_ptr<EntityParam> param = FindParam(kiv::String(parameter));
  if (!param) return;
  for (std::uint32_t i = 0; i < param->GetCount(); ++i) {
    const mirel::Path* path = param->GetPathAt(i);
    // An entry that yields no path is passed over, and the rest are still read.
    if (!path) continue;
    if (NewAbilityDef* ability = kiv::Cast<NewAbilityDef>(Resolve(*path))) abilities.emplace_back(ability, role);
  }
}

void CharacterDef::ReadEffect(const char* slotParameter, const char* offsetParameter, const char* dummyParameter,
                              ParticleSystemEntity*& effect, float offset[3], bool& useDummy) {
  mirel::Path path;
  if (!HasParamValue(kiv::String(slotParameter), 0) || !GetPath(kiv::String(slotParameter), &path, 0)) return;
  const ParticleSystemSlot* slot = kiv::Cast<ParticleSystemSlot>(Resolve(path));
  // Leaving here keeps effect, offset and dummy flag as they were, so no offset is read for an
  // empty slot.
  if (!slot || slot->slotType == ParticleSystemSlot::kEmpty) return;
  effect = slot->particleSystem;
  GetVec3f(kiv::String(offsetParameter), offset);
  GetBool(kiv::String(dummyParameter), &useDummy);
}
