#pragma once
// What the characters library gives the level (LevelHooks): the maker of the main-character
// manager. The game installs it at start; so does testkit's LevelHarness.
void InstallCharactersLevelHooks();
