#include "GUI/HUD/GUILevelHooks.h"

#include <memory>

#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/LevelHooks.h"
#include "GameModes/GameModeNormalSP.h"

void InstallGUILevelHooks() {
  LevelHooks::Instance().makeGameModeGui = [](LevelGameMode& mode) -> std::unique_ptr<LevelGameModeGui> {
    // A GameModeNormalSP run gets its own HUD class; the level harness's plain modes the base.
    GameModeNormalSP* run = GameModeNormalSP::Instance();
    if (run && static_cast<LevelGameMode*>(run) == &mode) return std::make_unique<GameModeGUINormalSP>(mode);
    return std::make_unique<GameModeGUIBase>(mode);
  };
}
