#pragma once
// GameModesService: the game modes' side of RunMode. A run is played by GameModeNormalSP, the level's
// camera priority manager is a CameraMgr, and the rest reaches what the current level holds: its
// game mode (GameModeNormalSP::Instance), its mini-games manager, its camera manager and its goals
// manager (nothing, or the answer of a level without one, while the level has none). The game's
// composition makes one and hands it to the levels.
#include <cstdint>
#include <memory>

#include "GameLevel/RunMode.h"

class GameModesService : public RunMode {
 public:
  std::unique_ptr<LevelCameraObserver> MakeCameraObserver() override;
  std::unique_ptr<LevelGameMode> MakeGameMode(GameLevel& level) override;
  bool MiniGameAllowsDepthOfField() const override;

  bool RunEndPending() const override;
  void DeclineRevive(std::int32_t kind) override;
  std::int32_t AddTimerFreeze() override;
  void RemoveTimerFreeze(std::int32_t token) override;
  void ResetRunGenerator() override;
  void ActivateGameplayCamera() override;
  bool GameModeSlotEnabled() const override;
  std::int32_t GoalsMode() const override;

  bool IsLevelCameraEnabled(std::int32_t level) const override;
  void SetLevelCamera(std::int32_t level, bool enabled, std::int32_t blendMs) override;
  void StopSideCameraFollow() override;
  void ResetSideCameraFollow() override;

  bool MiniGameState(std::int32_t& state) const override;
  bool MiniGameRunning() const override;
  bool FlyBonusLevelRunning() const override;
  void StartFlyBonusLevel() override;
  void HideMiniGameFade() override;

  BossEnemyEntity* CurrentBoss() const override;
  bool BossHealth(std::uint32_t& full, std::uint32_t& left) const override;
  void BossDying() override;
  void BossDefeated() override;
};
