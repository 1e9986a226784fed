#pragma once
// Pieces shared by the readers of scene and template-library files.
//
// A children block follows the body of every entity record: a child count (u16), then per child a
// type byte, which must be 'e', followed by an entity record: template name (string), body size
// (u32), the body and the child's own children block.
//
// Damaged data (a file that ends early, counts that do not fit the data or the announced arrays)
// stops the load: the reader that meets it logs one "Devs: " line and marks the reader failed; the
// readers above it see the failed reader and stop without logging again.
#include <cstdint>

#include "core/KivString.h"
#include "scene/CheckedReader.h"

namespace mirel {

// The deepest nesting of folders, and of prefabs inside prefabs, that a file may have.
constexpr int kMaxFolderDepth = 128;
constexpr int kMaxChildDepth = 32;

// Logs the damaged-data line for the record named holder, marks the reader failed; returns false.
bool StopDamaged(kiv::scene::CheckedReader& reader, const kiv::String& holder, const char* what);
// The line for a child whose type byte is not 'e' (nothing more is read for it).
void LogOnlyEntity(const kiv::String& holder, std::uint8_t type);
// Steps over a children block whatever its count, children of children included, logging the
// line above (with holder's name) for each child that is not an entity. False when the data ends
// first (logged).
bool SkipChildrenBlock(kiv::scene::CheckedReader& reader, const kiv::String& holder);

}  // namespace mirel
