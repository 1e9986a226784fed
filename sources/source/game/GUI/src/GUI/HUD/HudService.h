#pragma once
// HudService: the HUD library's side of HudControl. It makes the HUD of a run's game mode (with the
// screens and the game time of the level that runs it) and reaches the current level's HUD for the
// booster buttons and timer, the end fade and the boss bar (nothing while the run has no HUD). The
// game's composition makes one and hands it to the levels and the booster manager.
#include <cstdint>
#include <memory>

#include "GameLevel/HudControl.h"

class HudService : public HudControl {
 public:
  std::unique_ptr<LevelGameModeGui> MakeGameModeGui(LevelGameMode& mode, const LevelServices& services) override;
  void RefreshBoosterButtons() override;
  void UpdateBoosterButtons(bool allowed) override;
  void SetBoosterTimerVisible(bool visible) override;
  void SetBoosterTimer(const float position[3], float progress) override;
  void BeginEndFade() override;
  bool IsFadeOpaque() const override;
  void ShowBossHealth(std::uint32_t health, std::uint32_t lives) override;
};
