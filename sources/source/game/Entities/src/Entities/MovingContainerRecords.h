#pragma once
// Record reading shared by the moving containers and the workshop: optional keys read only when
// the record carries a value (an absent key keeps the member's value without an error line), and
// the "Entity" reference naming the template of the child they spawn.
#include "Entities/Base/GameEntity.h"

// The key's first value into out when the record has one; answers whether it was read.
bool ReadFloat(const DataEntity& record, const char* key, float& out);
bool ReadBool(const DataEntity& record, const char* key, bool& out);
bool ReadU32(const DataEntity& record, const char* key, std::uint32_t& out);
bool ReadVec3(const DataEntity& record, const char* key, float out[3]);

// The game entity that the record's "Entity" reference names. With log set, an empty or missing
// reference logs "[<className>] Reference to entity is empty. Grid node - '<owner>'" and one that
// names no game entity "[<className>] Can't find entity by path - '<path>'. Grid node - '<owner>'".
GameEntity* ResolveEntityReference(const DataEntity& record, const char* className, const char* ownerName, bool log);
// The same for the reference under another key.
GameEntity* ResolveEntityReference(const DataEntity& record, const kiv::String& key, const char* className,
                                   const char* ownerName, bool log);
