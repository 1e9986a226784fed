#pragma once
// What the goals library gives the collectibles (CollectiblesHooks): the goals manager's mode. The
// game installs it at start; so does testkit's LevelHarness.
void InstallGoalsLevelHooks();
