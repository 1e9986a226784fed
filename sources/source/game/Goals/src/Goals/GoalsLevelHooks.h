#pragma once
// What the goals library gives the level (LevelHooks): the maker of the goals manager (the goals'
// mode reaches the collectibles through the level's RunMode). The game installs it at start; so does
// testkit's LevelHarness.
void InstallGoalsLevelHooks();
