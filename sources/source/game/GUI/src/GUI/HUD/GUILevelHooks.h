#pragma once
// What the HUD library gives the levels below it: the HUD controller of a run
// (LevelHooks::makeGameModeGui), and the HUD steps the booster manager (buttons, the timer placed
// over the runner) and the abilities (the timer hidden, the buttons locked, the revive flight's end
// fade) ask for, each reaching the current level's HUD. The game installs them at start; so do the
// tests that play with a HUD.
void InstallGUILevelHooks();
