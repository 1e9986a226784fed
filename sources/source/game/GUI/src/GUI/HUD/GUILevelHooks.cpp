#include "GUI/HUD/GUILevelHooks.h"

#include <memory>

#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/LevelHooks.h"

void InstallGUILevelHooks() {
  LevelHooks::Instance().makeGameModeGui = [](LevelGameMode& mode) {
    return std::unique_ptr<LevelGameModeGui>(std::make_unique<GameModeGUIBase>(mode));
  };
}
