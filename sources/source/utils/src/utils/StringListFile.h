#pragma once
// String list files: a small binary list of names (the optional-models list "opt_models.fl"). The
// layout, in the engine's little-endian stream form: an unsigned 32-bit count, then count names,
// each a 16-bit byte count and that many bytes. Bytes after the last name are not read.
#include <vector>

#include "core/KivString.h"

// Replaces the list's contents by the names of the file, looked up through the stream registry (a
// mounted file, else an enciphered variant). A file that is not there leaves the list as it was,
// without a log line. Each name takes at least its two length bytes, so a count larger than the
// bytes left can hold is capped there (with a log line): the list ends with the last whole name.
void ReadStringListFile(std::vector<kiv::String>& list, const kiv::String& fileName);
