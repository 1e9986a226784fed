#include "Entities/EntitiesLevelHooks.h"

#include <memory>

#include "Entities/BackgroundManager.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "Entities/Gimmicks/MgrGimmicks.h"
#include "Entities/LevelDef.h"
#include "Entities/MgrAnimals.h"
#include "GameLevel/LevelHooks.h"

namespace {

template <class Manager>
LevelHooks::ManagerMaker Maker() {
  return [] { return std::unique_ptr<LevelManagerBase>(std::make_unique<Manager>()); };
}

}  // namespace

void InstallEntitiesLevelHooks() {
  LevelHooks& hooks = LevelHooks::Instance();
  auto slot = [&hooks](LevelManagerSlot s) -> LevelHooks::ManagerMaker& {
    return hooks.managerMakers[static_cast<std::size_t>(s)];
  };
  slot(LevelManagerSlot::kMagnetManager) = Maker<MagnetManager>();
  slot(LevelManagerSlot::kMgrGridNodeChunks) = Maker<MgrGridNodeChunks>();
  slot(LevelManagerSlot::kMgrEnemies) = Maker<MgrEnemies>();
  slot(LevelManagerSlot::kMgrCollectibles) = Maker<MgrCollectibles>();
  slot(LevelManagerSlot::kMgrGimmicks) = Maker<MgrGimmicks>();
  slot(LevelManagerSlot::kMgrAnimals) = Maker<MgrAnimals>();
  slot(LevelManagerSlot::kBackgroundManager) = Maker<BackgroundManager>();

  hooks.createByType = [](const EntityTemplate& entityTemplate) {
    return GameEntityFactory::CreateByType(entityTemplate);
  };
  hooks.deactivate = [](Entity* entity) {
    GameEntity* game = kiv::Cast<GameEntity>(entity);
    return game && game->Deactivate();
  };
  hooks.hasLevelDefinition = [] { return LevelDef::Instance() != nullptr; };
  hooks.returnReleased = [] { GameEntityFactory::ReturnReleased(); };
  hooks.destroyAllPools = [] { GameEntityFactory::DestroyAllPools(); };
}
