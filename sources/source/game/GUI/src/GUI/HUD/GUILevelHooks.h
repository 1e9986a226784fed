#pragma once
// What the HUD library gives the level (LevelHooks::makeGameModeGui): the HUD controller of a run.
// The game installs it at start; so do the tests that play with a HUD.
void InstallGUILevelHooks();
