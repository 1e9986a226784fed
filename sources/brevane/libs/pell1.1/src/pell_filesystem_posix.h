#pragma once
// The default file hooks over POSIX: files open read-only and are mapped whole (with sequential
// advice); reads from a mapping are plain copies.
#include <cstdint>

#include "pell_filesystem.h"

namespace pell {

// The POSIX hook table that building a POSIX file system installs.
PellFileOps PellPosixFileOps();

}  // namespace pell
