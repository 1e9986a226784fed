#pragma once
// The characters library's record types in the entity factory: the character and ability
// definitions ("MainCharacterDef", "AbilityDef") and the rings a hit costs ("HitRings"). The game's
// composition registers them at start.
void RegisterCharacterRecordTypes();
