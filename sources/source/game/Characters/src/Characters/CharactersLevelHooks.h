#pragma once
// What the characters library gives the level (LevelHooks): the maker of the main-character
// manager, the pair filter of the level's physics world, the main character's x for the level's
// tracked x, and the factory rows of the character and ability definitions ("MainCharacterDef",
// "AbilityDef"). The game installs it at start; so does testkit's LevelHarness. What the entities
// ask of the main character is the level's Runner (RunnerService).
void InstallCharactersLevelHooks();
