#pragma once
// What the characters library gives the level (LevelHooks): the main character's x, its placement at
// the level's start and the current chunk's flags for it, whether it is dying (for the
// collectibles), and the factory rows of the character and ability definitions ("MainCharacterDef",
// "AbilityDef"). The game installs it at start; so does testkit's LevelHarness.
void InstallCharactersLevelHooks();
