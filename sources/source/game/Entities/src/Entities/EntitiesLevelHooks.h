#pragma once
// What the entity library gives the level (LevelHooks): its entity factory, the deactivation of
// game entities, the level definition check, the pools, and the makers of its per-level managers.
// The game installs it at start; so does testkit's LevelHarness.
void InstallEntitiesLevelHooks();
