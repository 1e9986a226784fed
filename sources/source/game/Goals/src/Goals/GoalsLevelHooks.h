#pragma once
// What the goals library gives the level (LevelHooks): the maker of the goals manager; and the
// goals' mode for the collectibles (CollectiblesHooks). The game installs it at start; so does
// testkit's LevelHarness.
void InstallGoalsLevelHooks();
