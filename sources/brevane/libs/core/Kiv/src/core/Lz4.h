#pragma once
// LZ4 blocks (block format, no frame header), decoded with bounds checks on both sides.
#include <cstdint>

namespace kiv {

// Decodes one block of exactly packed bytes into exactly raw bytes at dst. False for a corrupt or
// truncated block, one that would write past raw bytes, or one that decodes to another size.
bool Lz4DecodeBlock(const std::uint8_t* src, std::uint64_t packed, std::uint8_t* dst, std::uint64_t raw);

}  // namespace kiv
