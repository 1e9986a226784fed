#include "GameModes/GameModesService.h"

#include <memory>

#include "Entities/CameraGameplayEntity.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/SideBoxCamera.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/MissionBossDef.h"
#include "GameModes/CameraMgr.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "Goals/MgrGoals.h"
#include "WickLoader/Widgets/GradientWidget.h"

namespace {

// The current level's camera priority manager, or null.
CameraMgr* Cameras() {
  GameLevel* level = GameLevel::Current();
  return level ? kiv::Cast<CameraMgr>(level->GetCameraObserver()) : nullptr;
}

// The running level's active mini-game, or null.
MiniGameBase* ActiveMiniGame() {
  const MiniGamesManager* miniGames = MiniGamesManager::Instance();
  return miniGames ? miniGames->GetActive() : nullptr;
}

}  // namespace

std::unique_ptr<LevelCameraObserver> GameModesService::MakeCameraObserver() { return std::make_unique<CameraMgr>(); }

std::unique_ptr<LevelGameMode> GameModesService::MakeGameMode(GameLevel& level) {
  return std::make_unique<GameModeNormalSP>(level);
}

// The level draws its depth of field unless a fly bonus level holds the run.
bool GameModesService::MiniGameAllowsDepthOfField() const {
  MiniGameBase* active = ActiveMiniGame();
  return !active || active->state < MiniGameBase::kRunning || active->state == MiniGameBase::kDone ||
         !kiv::IsKindOf<MiniGameFlyBonusLevel>(active);
}

bool GameModesService::RunEndPending() const {
  const GameModeNormalSP* mode = GameModeNormalSP::Instance();
  return mode && mode->endReason != GameModeNormalSP::kObjectiveMet;
}

void GameModesService::DeclineRevive(std::int32_t kind) {
  GameModeNormalSP* mode = GameModeNormalSP::Instance();
  if (!mode) return;
  // A declined revive after the time ran out lets the next update end the run.
  if (kind == 1 || kind == 2 || kind == 4) {
    mode->endReason = GameModeNormalSP::kReviveDeclined;
    mode->state = GameModeNormalSP::kRunning;
  } else {
    mode->endReason = GameModeNormalSP::kDeath;
  }
}

std::int32_t GameModesService::AddTimerFreeze() {
  GameModeNormalSP* mode = GameModeNormalSP::Instance();
  return mode ? mode->AddTimerFreeze() : 0;
}

void GameModesService::RemoveTimerFreeze(std::int32_t token) {
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->RemoveTimerFreeze(token);
}

// The level generator keeps no per-run state of its own yet: a run starts from what the level
// loaded.
void GameModesService::ResetRunGenerator() {}

// The gameplay level of the camera priorities is switched on; a sequence camera above it keeps the
// view.
void GameModesService::ActivateGameplayCamera() {
  if (CameraMgr* cameras = Cameras()) cameras->SetCameraAtPriority(CameraMgr::kGameplayLevel, true, 0);
}

// The level has one game-mode slot, always open to the pause menu.
bool GameModesService::GameModeSlotEnabled() const { return true; }

std::int32_t GameModesService::GoalsMode() const {
  const MgrGoals* goals = MgrGoals::Instance();
  return goals ? goals->mode : 0;
}

bool GameModesService::IsLevelCameraEnabled(std::int32_t level) const {
  const CameraMgr* cameras = Cameras();
  return cameras && level >= 0 && level < CameraMgr::kLevelCount && cameras->GetSlot(level).enabled;
}

void GameModesService::SetLevelCamera(std::int32_t level, bool enabled, std::int32_t blendMs) {
  CameraMgr* cameras = Cameras();
  if (cameras && level >= 0 && level < CameraMgr::kLevelCount) cameras->SetCameraAtPriority(level, enabled, blendMs);
}

// The side-view camera has no follow switch of its own: it follows its target while it has one, and
// the revive flight's cameras take the view over by their priority.
void GameModesService::StopSideCameraFollow() {}

void GameModesService::ResetSideCameraFollow() {
  const CameraMgr* cameras = Cameras();
  CameraGameplayEntity* gameplay = cameras ? cameras->GetGameplayCameraEntity() : nullptr;
  if (auto* side = gameplay ? kiv::Cast<SideBoxCamera>(gameplay->GetCamera()) : nullptr) side->ResetFollow();
}

bool GameModesService::MiniGameState(std::int32_t& state) const {
  const MiniGameBase* active = ActiveMiniGame();
  if (!active) return false;
  state = active->state;
  return true;
}

bool GameModesService::MiniGameRunning() const {
  const MiniGameBase* active = ActiveMiniGame();
  return active && active->state == MiniGameBase::kRunning;
}

bool GameModesService::FlyBonusLevelRunning() const {
  MiniGameBase* active = ActiveMiniGame();
  return active && kiv::IsKindOf<MiniGameFlyBonusLevel>(active);
}

// The fly bonus level's configuration becomes the pending mini-game, which the manager starts at its
// next update.
void GameModesService::StartFlyBonusLevel() {
  if (MiniGamesManager* miniGames = MiniGamesManager::Instance()) miniGames->SelectFlyBonusLevel();
}

// The win's fade screen takes over from the mini-games' fade.
void GameModesService::HideMiniGameFade() {
  const MiniGamesManager* miniGames = MiniGamesManager::Instance();
  if (miniGames && miniGames->GetFadeWidget()) miniGames->GetFadeWidget()->SetVisible(false);
}

BossEnemyEntity* GameModesService::CurrentBoss() const {
  MiniGameBase* active = ActiveMiniGame();
  auto* boss = active ? kiv::Cast<MiniGameBossLevel>(active) : nullptr;
  return boss ? boss->GetBoss() : nullptr;
}

// The boss's full health is its mission's (its own health without a mission configuration).
bool GameModesService::BossHealth(std::uint32_t& full, std::uint32_t& left) const {
  const BossEnemyEntity* boss = CurrentBoss();
  if (!boss) return false;
  full = boss->configuration ? boss->configuration->health : boss->health;
  left = boss->health;
  return true;
}

void GameModesService::BossDying() {
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) {
    mode->bossDefeated = true;
    mode->timerPaused = true;
  }
}

void GameModesService::BossDefeated() {
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->EndRun(true, GameModeNormalSP::kObjectiveMet);
}
