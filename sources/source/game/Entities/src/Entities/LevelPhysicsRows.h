#pragma once
// The entity factory's rows of the level's physics entities: record types "Collision",
// "SpecialCollision", "trigger", "AmbientSound", "RespawnPoint" and "PhysicsMaterialDef", and the
// prototype kinds "Collision", "trigger" and "RespawnPoint". The game's composition installs
// them.
void InstallLevelPhysicsRows();
