#include "Characters/CharactersLevelHooks.h"

#include <memory>

#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/NewAbilityDef.h"
#include "Characters/PhysicsPairFilter.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Enemies/EnemiesHooks.h"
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
  hooks.mainCharacterX = [](float& x) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    if (!manager || !manager->character) return false;
    x = manager->character->Entity::GetPosition()[0];
    return true;
  };
  hooks.placeMainCharacterAtStart = [] {
    if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) manager->PlaceAtLevelStart();
  };
  hooks.setChunkWow = [](bool wow) {
    if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) manager->SetInWowChunk(wow);
  };
  hooks.setChunkHasBreakables = [](bool breakables) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    if (manager && manager->character) manager->character->breakablesInChunk = breakables ? 1 : 0;
  };
  EnemiesHooks::Instance().setEnemiesInChunk = [](bool expected) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    if (manager && manager->character) manager->character->enemiesInChunk = expected ? 1 : 0;
  };
  GameEntityFactory::InstallRecordType("MainCharacterDef", &Make<CharacterDef>);
  GameEntityFactory::InstallRecordType("AbilityDef", &Make<NewAbilityDef>);
}
