#include "Characters/CharactersLevelHooks.h"

#include <memory>

#include "Characters/MgrCharacterMain.h"
#include "Characters/PhysicsPairFilter.h"
#include "GameLevel/LevelHooks.h"

void InstallCharactersLevelHooks() {
  LevelHooks& hooks = LevelHooks::Instance();
  hooks.managerMakers[static_cast<std::size_t>(LevelManagerSlot::kMgrCharacterMain)] = [] {
    return std::unique_ptr<LevelManagerBase>(std::make_unique<MgrCharacterMain>());
  };
  hooks.makePairFilter = [] { return std::unique_ptr<CollisionFilter>(std::make_unique<PhysicsPairFilter>()); };
}
