#include "Characters/CharactersLevelHooks.h"

#include <memory>

#include "Characters/MgrCharacterMain.h"
#include "GameLevel/LevelHooks.h"

void InstallCharactersLevelHooks() {
  LevelHooks::Instance().managerMakers[static_cast<std::size_t>(LevelManagerSlot::kMgrCharacterMain)] = [] {
    return std::unique_ptr<LevelManagerBase>(std::make_unique<MgrCharacterMain>());
  };
}
