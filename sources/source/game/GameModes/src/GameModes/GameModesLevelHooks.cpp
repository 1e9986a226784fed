/*
 * Fills the mini-games manager's slot in the level's table of makers; each call of the maker
 * builds a new manager that its caller owns.
 */
#include "GameModes/GameModesLevelHooks.h"

#include <memory>

#include "GameLevel/LevelHooks.h"
#include "GameModes/MiniGamesManager.h"

void InstallGameModesLevelHooks() {
  LevelHooks& hooks = LevelHooks::Instance();
  hooks.managerMakers[static_cast<std::size_t>(LevelManagerSlot::kMiniGamesManager)] = [] {
    return std::unique_ptr<LevelManagerBase>(std::make_unique<MiniGamesManager>());
  };
}
