#pragma once
// Small helpers of the audio engine's tests: pattern bytes and reading whole engine files.
#include <cstdint>
#include <string>

#include "pell_filesystem.h"

namespace pell_test {

// n bytes whose values depend on their position and the seed, so misplaced reads show.
inline std::string Pattern(std::size_t n, int seed = 0) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 7 + i / 251 + static_cast<std::size_t>(seed) * 13) % 256);
  return s;
}

// Everything an engine file gives from its position on, read in small pieces.
inline std::string ReadRest(pell::FileInterface* file) {
  std::string out;
  char chunk[37];
  for (;;) {
    const std::int32_t n = file->Read(chunk, 1, sizeof(chunk));
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

// Opens a name through the process-wide file system and reads it whole; "<none>" when it does not
// open.
inline std::string OpenAndRead(pell::FileSystemInterface* fs, const char* name) {
  pell::FileInterface* file = fs->OpenFile(name, pell::kPellOpenRead);
  if (!file) return "<none>";
  std::string bytes = ReadRest(file);
  fs->CloseFile(file);
  return bytes;
}

}  // namespace pell_test
