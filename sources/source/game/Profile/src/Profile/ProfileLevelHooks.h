#pragma once
// What the profile library gives the level (LevelHooks): the current mission's level definition,
// the level data's sequences, whether every mission is completed, and the run statistics; and what
// the collectibles credit the run with (CollectiblesHooks). The game installs it at start; so does
// testkit's LevelHarness.
void InstallProfileLevelHooks();
