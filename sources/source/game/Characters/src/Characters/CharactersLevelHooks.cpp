/*
 * Fills the level's hooks with the characters library's parts and registers its record types with
 * the entity factory. The hooks are stored as callables that look up the current level or manager
 * when they run, so installation needs neither to exist yet.
 */
#include "Characters/CharactersLevelHooks.h"

#include <memory>

#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/NewAbilityDef.h"
#include "Characters/PhysicsPairFilter.h"
#include "Characters/RingsHitDef.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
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
  // The level's buddies name the class of their clones, which the triggers naming buddy clones take.
  hooks.makePairFilter = [] {
    const GameLevel* level = GameLevel::Current();
    // Without a current level the filter gets a null clone type.
    return std::unique_ptr<CollisionFilter>(
        std::make_unique<PhysicsPairFilter>(level ? level->Buddies().BuddyCloneType() : nullptr));
  };
  hooks.mainCharacterX = [](float& x) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    // False leaves x untouched, so the caller must check the result before using it.
    if (!manager || !manager->character) return false;
    // The qualified call uses Entity's own GetPosition, whatever Character declares under that
    // name.
    x = manager->character->Entity::GetPosition()[0];
    return true;
  };
  GameEntityFactory::InstallRecordType("MainCharacterDef", &Make<CharacterDef>);
  GameEntityFactory::InstallRecordType("AbilityDef", &Make<NewAbilityDef>);
  GameEntityFactory::InstallRecordType("HitRings", &Make<RingsHitDef>);
}
