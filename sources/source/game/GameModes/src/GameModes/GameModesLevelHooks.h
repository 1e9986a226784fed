#pragma once
// What the game-mode library gives the level (LevelHooks): its camera priority manager and the
// maker of the mini-games manager. The game installs it at start; so does testkit's LevelHarness.
void InstallGameModesLevelHooks();
