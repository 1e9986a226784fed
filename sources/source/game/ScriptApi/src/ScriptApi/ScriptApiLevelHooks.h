#pragma once
// What the script API gives the level: the registration of the core and then the game functions in
// every script machine the level makes. The game installs it at start; so does testkit's
// LevelHarness.
void InstallScriptApiLevelHooks();
