#pragma once
// What the game-mode library gives the level (LevelHooks): its camera priority manager and the game
// mode of a run; and what it gives the characters
// (CharactersHooks): whether an end of the run is pending, whether the fly bonus level runs, and
// the end of the run after a declined revive; and the collectibles (CollectiblesHooks) the running
// mini-game's state. The game installs it at start; so does testkit's LevelHarness.
void InstallGameModesLevelHooks();
