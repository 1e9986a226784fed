#include "Characters/CharactersLevelHooks.h"

#include <memory>

#include "Characters/CharacterDef.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/NewAbilityDef.h"
#include "Characters/PhysicsPairFilter.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "GameLevel/LevelHooks.h"

namespace {

template <class T>
DataEntity* Make(const EntityTemplate& entityTemplate) {
  Entity* entity = new T(entityTemplate);
  return entity;
}

}  // namespace

void InstallCharactersLevelHooks() {
  LevelHooks& hooks = LevelHooks::Instance();
  hooks.managerMakers[static_cast<std::size_t>(LevelManagerSlot::kMgrCharacterMain)] = [] {
    return std::unique_ptr<LevelManagerBase>(std::make_unique<MgrCharacterMain>());
  };
  hooks.makePairFilter = [] { return std::unique_ptr<CollisionFilter>(std::make_unique<PhysicsPairFilter>()); };
  GameEntityFactory::InstallRecordType("MainCharacterDef", &Make<CharacterDef>);
  GameEntityFactory::InstallRecordType("AbilityDef", &Make<NewAbilityDef>);
}
