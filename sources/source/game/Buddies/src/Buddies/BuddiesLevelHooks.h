#pragma once
// What the buddies library gives the magnets (CollectiblesHooks): the active "IncreaseMagnetRadius"
// ability's bonus and its charges. The game installs it at start; so does testkit's LevelHarness.
void InstallBuddiesLevelHooks();
