#pragma once
// What the characters library gives the level (LevelHooks): the maker of the main-character
// manager and the pair filter of the level's physics world. The game installs it at start; so does
// testkit's LevelHarness.
void InstallCharactersLevelHooks();
