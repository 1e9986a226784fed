#pragma once
// What the boosters library gives the level (LevelHooks: whether a booster runs) and the
// collectibles (CollectiblesHooks: the consumables' activation, spawn list and chunk icons, the
// booster type names, picked-up units and started boosters). The game installs it at start; so
// does testkit's LevelHarness.
void InstallBoostersLevelHooks();
