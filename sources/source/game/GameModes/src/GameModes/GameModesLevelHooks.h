#pragma once
// What the game-mode library gives the level (LevelHooks): the maker of the mini-games manager. The
// game installs it at start; so does testkit's LevelHarness. The rest of what the level and the
// libraries under the game modes ask of them is the level's RunMode (GameModesService).
void InstallGameModesLevelHooks();
