#pragma once
// What the goals library gives the level (LevelHooks): the maker of the goals manager. The game
// installs it at start; so does testkit's LevelHarness.
void InstallGoalsLevelHooks();
