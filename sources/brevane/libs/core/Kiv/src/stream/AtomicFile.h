#pragma once
// Whole-file writes that never leave a half-written file: the bytes go to a temporary file in the
// same folder, are flushed to disk and then renamed over the target; on any failure the temporary
// file is removed and the old file (if any) stays as it was.
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::stream {

bool WriteFileAtomically(const std::string& path, const void* data, std::uint64_t size);
// Reads a whole regular file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace kiv::stream
