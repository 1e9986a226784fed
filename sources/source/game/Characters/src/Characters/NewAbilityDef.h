#pragma once
// NewAbilityDef: the definition of one of the character's abilities (record type "AbilityDef"), from
// which the ability controller builds an ability object. For now the class the character definition
// collects; the parameters an ability reads come with the abilities.
#include "Entities/Base/GameEntity.h"

class NewAbilityDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(NewAbilityDef, "NewAbilityDef", GameEntity)
 public:
  static const kiv::String kRecordType;  // "AbilityDef"

  explicit NewAbilityDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}
};
