#include "GameModes/GameModesLevelHooks.h"

#include <algorithm>
#include <memory>

#include "Characters/CharactersHooks.h"
#include "Entities/Collectibles/CollectiblesHooks.h"
#include "Entities/CameraGameplayEntity.h"
#include "Entities/SideBoxCamera.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/Enemies/EnemiesHooks.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "GameLevel/MissionBossDef.h"
#include "GameLevel/LevelHooks.h"
#include "GameModes/CameraMgr.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "WickLoader/Widgets/GradientWidget.h"

void InstallGameModesLevelHooks() {
  LevelHooks& hooks = LevelHooks::Instance();
  hooks.makeCameraObserver = [] { return std::unique_ptr<LevelCameraObserver>(std::make_unique<CameraMgr>()); };
  hooks.makeGameMode = [](GameLevel& level) {
    return std::unique_ptr<LevelGameMode>(std::make_unique<GameModeNormalSP>(level));
  };

  // The level draws its depth of field unless a fly bonus level holds the run.
  hooks.miniGameAllowsDepthOfField = [] {
    const MiniGamesManager* miniGames = MiniGamesManager::Instance();
    MiniGameBase* active = miniGames ? miniGames->GetActive() : nullptr;
    return !active || active->state < MiniGameBase::kRunning || active->state == MiniGameBase::kDone ||
           !kiv::IsKindOf<MiniGameFlyBonusLevel>(active);
  };

  // The collectibles read the running mini-game's state.
  CollectiblesHooks::Instance().miniGameState = [](std::int32_t& state) {
    const MiniGamesManager* miniGames = MiniGamesManager::Instance();
    const MiniGameBase* active = miniGames ? miniGames->GetActive() : nullptr;
    if (!active) return false;
    state = active->state;
    return true;
  };

  // The boss of the running boss mini-game; its dying and its defeat reach the game mode.
  EnemiesHooks& enemies = EnemiesHooks::Instance();
  enemies.currentBoss = []() -> BossEnemyEntity* {
    const MiniGamesManager* miniGames = MiniGamesManager::Instance();
    MiniGameBase* active = miniGames ? miniGames->GetActive() : nullptr;
    auto* boss = active ? kiv::Cast<MiniGameBossLevel>(active) : nullptr;
    return boss ? boss->GetBoss() : nullptr;
  };
  enemies.bossDying = [] {
    if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) {
      mode->bossDefeated = true;
      mode->timerPaused = true;
    }
  };
  // Each change of the boss's health redraws the HUD's boss bar: the health left of the mission's.
  enemies.bossHealthChanged = [](const BossEnemyEntity& boss) {
    GameLevel* level = GameLevel::Current();
    LevelGameModeGui* hud = level ? level->GetGameModeGui() : nullptr;
    if (!hud) return;
    const std::uint32_t lives = boss.configuration ? boss.configuration->health : boss.health;
    hud->RebuildBossLifeBar(static_cast<std::uint8_t>(std::min<std::uint32_t>(boss.health, 255u)),
                            static_cast<std::uint8_t>(std::min<std::uint32_t>(lives, 255u)));
  };
  enemies.bossDefeated = [] {
    if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->EndRun(true, GameModeNormalSP::kObjectiveMet);
  };

  CharactersHooks& characters = CharactersHooks::Instance();
  characters.runEndPending = [] {
    const GameModeNormalSP* mode = GameModeNormalSP::Instance();
    return mode && mode->endReason != GameModeNormalSP::kObjectiveMet;
  };
  characters.flyBonusLevelRunning = [] {
    const MiniGamesManager* miniGames = MiniGamesManager::Instance();
    MiniGameBase* active = miniGames ? miniGames->GetActive() : nullptr;
    return active && kiv::IsKindOf<MiniGameFlyBonusLevel>(active);
  };
  characters.addTimerFreeze = [] {
    GameModeNormalSP* mode = GameModeNormalSP::Instance();
    return mode ? mode->AddTimerFreeze() : 0;
  };
  characters.removeTimerFreeze = [](std::int32_t token) {
    if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->RemoveTimerFreeze(token);
  };
  characters.isLevelCameraEnabled = [](std::int32_t level) {
    GameLevel* current = GameLevel::Current();
    const auto* cameras = current ? kiv::Cast<CameraMgr>(current->GetCameraObserver()) : nullptr;
    return cameras && level >= 0 && level < CameraMgr::kLevelCount && cameras->GetSlot(level).enabled;
  };
  characters.setLevelCamera = [](std::int32_t level, bool enabled, std::int32_t blendMs) {
    GameLevel* current = GameLevel::Current();
    auto* cameras = current ? kiv::Cast<CameraMgr>(current->GetCameraObserver()) : nullptr;
    if (cameras && level >= 0 && level < CameraMgr::kLevelCount) cameras->SetCameraAtPriority(level, enabled, blendMs);
  };
  characters.miniGameRunning = [] {
    const MiniGamesManager* miniGames = MiniGamesManager::Instance();
    const MiniGameBase* active = miniGames ? miniGames->GetActive() : nullptr;
    return active && active->state == MiniGameBase::kRunning;
  };
  // The win's fade screen takes over from the mini-games' fade.
  characters.hideMiniGameFade = [] {
    const MiniGamesManager* miniGames = MiniGamesManager::Instance();
    if (miniGames && miniGames->GetFadeWidget()) miniGames->GetFadeWidget()->SetVisible(false);
  };
  characters.resetSideCameraFollow = [] {
    GameLevel* current = GameLevel::Current();
    const auto* cameras = current ? kiv::Cast<CameraMgr>(current->GetCameraObserver()) : nullptr;
    CameraGameplayEntity* gameplay = cameras ? cameras->GetGameplayCameraEntity() : nullptr;
    if (auto* side = gameplay ? kiv::Cast<SideBoxCamera>(gameplay->GetCamera()) : nullptr) side->ResetFollow();
  };
  characters.declineRevive = [](std::int32_t kind) {
    GameModeNormalSP* mode = GameModeNormalSP::Instance();
    if (!mode) return;
    // A declined revive after the time ran out lets the next update end the run.
    if (kind == 1 || kind == 2 || kind == 4) {
      mode->endReason = GameModeNormalSP::kReviveDeclined;
      mode->state = GameModeNormalSP::kRunning;
    } else {
      mode->endReason = GameModeNormalSP::kDeath;
    }
  };
}
