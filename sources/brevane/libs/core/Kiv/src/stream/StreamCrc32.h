#pragma once
// The CRC-32 of a stream's or a registry file's whole content (the checksum itself is core/Crc32.h).
#include <cstdint>

#include "core/KivString.h"

namespace kiv {

class IStream;

struct FileCrc {
  bool ok = false;
  std::uint32_t crc = 0;
};

// The CRC-32 of an open stream's whole content (read through Map, or by reading when the stream
// cannot map); false when its bytes cannot be had. The position is left where it was.
bool StreamCrc32(IStream& stream, std::uint32_t& crc);
// The CRC-32 of a file found through the stream registry; not ok when it cannot be opened or read.
FileCrc FileCrc32(const String& name);

}  // namespace kiv
