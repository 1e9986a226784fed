#pragma once
// LZ4 blocks read from a stream (the block decoder itself is core/Lz4.h).
#include <cstdint>

namespace kiv {

class Buffer;
class IStream;

// Reads raw bytes from the stream: with packed 0, raw bytes are read as they are; otherwise packed
// bytes at the position are decoded into dst (room for raw bytes) and skipped. False when the stream
// has fewer bytes than asked or the block does not decode to exactly raw bytes.
bool ReadLz4Block(IStream& stream, std::uint8_t* dst, std::uint32_t raw, std::uint32_t packed);

// Reads a sized block: packed size P and raw size R (32-bit each), then P bytes of one LZ4 block.
// The buffer is grown to hold R bytes (new bytes zeroed) and its size set to R. False for a short
// header, a packed size beyond the stream's end, a raw size no LZ4 block of P bytes can produce, or
// a block that does not decode to exactly R bytes.
bool ReadLz4Buffer(IStream& stream, Buffer& buffer);

}  // namespace kiv
