/*
 * Adds makers for three record names to GameEntityFactory, so the factory can build the matching
 * entity class from a template.
 */
#include "Characters/CharacterRecordTypes.h"

#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/NewAbilityDef.h"
#include "Characters/RingsHitDef.h"
#include "Entities/Chunks/GameEntityFactory.h"

namespace {

template <class T>
DataEntity* Make(const EntityTemplate& entityTemplate) {
  // The conversion to DataEntity* starts from the Entity base, not directly from T.
  Entity* entity = new T(entityTemplate);
  return entity;
}

}  // namespace

void RegisterCharacterRecordTypes() {
  GameEntityFactory::InstallRecordType("MainCharacterDef", &Make<CharacterDef>);
  GameEntityFactory::InstallRecordType("AbilityDef", &Make<NewAbilityDef>);
  GameEntityFactory::InstallRecordType("HitRings", &Make<RingsHitDef>);
}
