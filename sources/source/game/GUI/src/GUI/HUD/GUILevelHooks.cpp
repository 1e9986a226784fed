#include "GUI/HUD/GUILevelHooks.h"

#include <memory>

#include "Characters/CharactersHooks.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelHooks.h"
#include "GameModes/GameModeNormalSP.h"

namespace {

// The current level's HUD, or null.
GameModeGUIBase* Hud() {
  GameModeGUIBase* hud = GameModeGUIBase::Instance();
  const GameLevel* level = GameLevel::Current();
  return hud && level && level->GetGameModeGui() == hud ? hud : nullptr;
}

}  // namespace

// The booster manager's buttons and timer: the timer placed over the runner each frame.
void HudService::RefreshBoosterButtons() {
  if (GameModeGUIBase* hud = Hud()) hud->RefreshBoosterButtons();
}

void HudService::SetBoosterTimerVisible(bool visible) {
  if (GameModeGUIBase* hud = Hud()) hud->SetBoosterTimerVisible(visible);
}

void HudService::SetBoosterTimer(const float position[3], float progress) {
  GameModeGUIBase* hud = Hud();
  if (!hud) return;
  hud->PlaceOverWorldPoint(hud->boosterTimer, position);
  hud->boosterTimerBar.SetProgress(false, progress);
}

void InstallGUILevelHooks() {
  LevelHooks::Instance().makeGameModeGui = [](LevelGameMode& mode) -> std::unique_ptr<LevelGameModeGui> {
    // A GameModeNormalSP run gets its own HUD class; the level harness's plain modes the base.
    GameModeNormalSP* run = GameModeNormalSP::Instance();
    if (run && static_cast<LevelGameMode*>(run) == &mode) return std::make_unique<GameModeGUINormalSP>(mode);
    return std::make_unique<GameModeGUIBase>(mode);
  };

  // The abilities' HUD steps: the death and the revive flight hide the timer and lock the buttons;
  // the revive flight's end fade.
  CharactersHooks& characters = CharactersHooks::Instance();
  characters.setBoosterTimerVisible = [](bool visible) {
    if (GameModeGUIBase* hud = Hud()) hud->SetBoosterTimerVisible(visible);
  };
  characters.updateBoosterButtons = [](bool allowed) {
    if (GameModeGUIBase* hud = Hud()) hud->UpdateBoosterButtons(allowed);
  };
  characters.beginEndFade = [] {
    if (GameModeGUIBase* hud = Hud()) hud->BeginEndFade();
  };
  characters.isFadeOpaque = [] {
    const GameModeGUIBase* hud = Hud();
    return hud && hud->IsFadeOpaque();
  };
}
