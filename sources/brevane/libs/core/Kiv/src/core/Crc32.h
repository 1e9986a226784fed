#pragma once
// The CRC-32 of ISO-HDLC / IEEE 802.3 (reflected polynomial 0xEDB88320, initial value and final
// inversion 0xFFFFFFFF), as zlib computes it.
#include <cstdint>

namespace kiv {

// Continues crc (0 to start) over n bytes.
std::uint32_t Crc32(const void* bytes, std::uint64_t n, std::uint32_t crc = 0);

}  // namespace kiv
