#include "GUI/HUD/HudService.h"

#include <algorithm>
#include <memory>

#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/GameLevel.h"
#include "GameModes/GameModeNormalSP.h"

namespace {

// The current level's HUD, or null.
GameModeGUIBase* Hud() {
  GameModeGUIBase* hud = GameModeGUIBase::Instance();
  const GameLevel* level = GameLevel::Current();
  return hud && level && level->GetGameModeGui() == hud ? hud : nullptr;
}

}  // namespace

std::unique_ptr<LevelGameModeGui> HudService::MakeGameModeGui(LevelGameMode& mode, const LevelServices& services) {
  // A GameModeNormalSP run gets its own HUD class; the level harness's plain modes the base.
  GameModeNormalSP* run = GameModeNormalSP::Instance();
  if (run && static_cast<LevelGameMode*>(run) == &mode)
    return std::make_unique<GameModeGUINormalSP>(mode, services.screens, services.time);
  return std::make_unique<GameModeGUIBase>(mode, services.screens, services.time);
}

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

// The abilities' HUD steps: the death and the revive flight lock the buttons; the revive flight's
// end fade.
void HudService::UpdateBoosterButtons(bool allowed) {
  if (GameModeGUIBase* hud = Hud()) hud->UpdateBoosterButtons(allowed);
}

void HudService::BeginEndFade() {
  if (GameModeGUIBase* hud = Hud()) hud->BeginEndFade();
}

bool HudService::IsFadeOpaque() const {
  const GameModeGUIBase* hud = Hud();
  return hud && hud->IsFadeOpaque();
}

// The boss bar is the run's HUD's, whatever HUD the run has; its counts are bytes.
void HudService::ShowBossHealth(std::uint32_t health, std::uint32_t lives) {
  const GameLevel* level = GameLevel::Current();
  LevelGameModeGui* hud = level ? level->GetGameModeGui() : nullptr;
  if (!hud) return;
  hud->RebuildBossLifeBar(static_cast<std::uint8_t>(std::min<std::uint32_t>(health, 255u)),
                          static_cast<std::uint8_t>(std::min<std::uint32_t>(lives, 255u)));
}
