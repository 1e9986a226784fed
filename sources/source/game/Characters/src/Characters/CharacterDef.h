#pragma once
// CharacterDef: the description of one playable character (record type "MainCharacterDef"): its
// model and animation state set, materials, body values, abilities, skill booster, skill trail and the
// particle effects played on it. The definitions live in the template library's list
// "lMainCharacters", one named after each character of the roster. A definition only reads its
// record; the main character, its visual, abilities and effects and the booster manager read the
// fields. It owns none of the entities it points to: they belong to the scene project, which it does
// not outlive.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "core/KivString.h"

class MaterialEntity;
class NewAbilityDef;
class ParticleSystemEntity;
class TraiDef;

class CharacterDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(CharacterDef, "CharacterDef", GameEntity)
 public:
  static const kiv::String kRecordType;  // "MainCharacterDef"
  // The roles of the ability list's entries.
  enum AbilityRole : std::int32_t { kDefaultAbility = 0, kSuperAbility = 1, kForcedAbility = 2 };
  // The booster type of no skill.
  static constexpr std::int32_t kNoSkill = 8;

  explicit CharacterDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's initialisation from the record, then the parameters in their order (everything but
  // "Skill").
  void SyncTransformFromNode() override;
  // GameEntity's creation hook, then "Skill", resolved only now that every entity of the project
  // exists.
  void OnCreated() override;

  kiv::String model;
  kiv::String stateSet;
  std::vector<std::pair<kiv::String, MaterialEntity*>> materials;
  MaterialEntity* shadowMaterial = nullptr;
  std::int32_t shadowCastGroup = 0;
  kiv::String shapeDef;
  float mass = 0.0f;
  kiv::String fxDummy;
  ParticleSystemEntity* damagedEffect = nullptr;
  float damagedOffset[3] = {0, 0, 0};
  bool damagedUseDummy = false;
  ParticleSystemEntity* keepRingsEffect = nullptr;
  float keepRingsOffset[3] = {0, 0, 0};
  bool keepRingsUseDummy = false;
  ParticleSystemEntity* bonusModeEffect = nullptr;
  float bonusModeOffset[3] = {0, 0, 0};
  bool bonusModeUseDummy = false;
  bool isTail = false;
  kiv::String tailModel;
  kiv::String tailDummy;
  kiv::String tailStateSet;
  float airAccelerationFactor = 0.0f;
  float groundNearDistance = 0.0f;
  // All default abilities, then all super abilities, then all forced ones, each in record order.
  std::vector<std::pair<NewAbilityDef*, std::int32_t>> abilities;
  std::int32_t skill = kNoSkill;
  TraiDef* skillTrail = nullptr;

 private:
  void ReadAbilities(const char* parameter, std::int32_t role);
  // The particle system of the slot that the parameter's first entry names; when there is one (a
  // slot that is not Empty) the offset and dummy-flag parameters are read as well.
  void ReadEffect(const char* slotParameter, const char* offsetParameter, const char* dummyParameter,
                  ParticleSystemEntity*& effect, float offset[3], bool& useDummy);
};
