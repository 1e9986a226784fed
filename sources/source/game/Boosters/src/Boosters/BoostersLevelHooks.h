#pragma once
// What the boosters library gives the libraries below it: the level (the "BoosterDef" record type,
// the booster manager's update, whether a booster runs), the characters (a character definition's
// skill booster type, the spring charge and the revive's invincibility of a launch, the boosters
// stopped or switched off at a death), the collectibles (the consumables' activation, spawn list and
// chunk icons, the booster type names, picked-up units and started boosters) and the game mode (the
// skill forgotten). The game installs it at start; so does testkit's LevelHarness.
void InstallBoostersLevelHooks();
