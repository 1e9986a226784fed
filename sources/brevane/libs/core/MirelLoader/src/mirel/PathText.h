#pragma once
// The file form of a path: an unsigned 16-bit byte length and that many bytes, parsed as a path.
#include "mirel/Path.h"
#include "scene/CheckedReader.h"

namespace mirel {

// Reads a path text and parses it into path; false (path untouched) when the data ends first.
// Ordinary paths are read without a heap block.
bool ReadPath(kiv::scene::CheckedReader& reader, Path& path);

}  // namespace mirel
