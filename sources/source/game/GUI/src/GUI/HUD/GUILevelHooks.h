#pragma once
// What the HUD library gives the levels below it: the HUD controller of a run
// (LevelHooks::makeGameModeGui), and the HUD steps the abilities (the timer hidden, the buttons
// locked, the revive flight's end fade) ask for, each reaching the current level's HUD. The game's
// composition installs them; so do the tests that play with a HUD. HudService is the HUD's side of
// HudControl: the booster manager's buttons and the timer placed over the runner.
#include "GameLevel/HudControl.h"

void InstallGUILevelHooks();

class HudService : public HudControl {
 public:
  void RefreshBoosterButtons() override;
  void SetBoosterTimerVisible(bool visible) override;
  void SetBoosterTimer(const float position[3], float progress) override;
};
