#include "stream/StreamLz4.h"

#include <vector>

#include "core/Lz4.h"
#include "core/Memory.h"
#include "stream/Stream.h"

namespace kiv {

namespace {

std::uint64_t Remaining(IStream& stream) {
  const std::uint32_t size = stream.GetSize();
  const std::uint32_t at = stream.Tell();
  return at < size ? size - at : 0;
}

// LZ4 writes at most 255 output bytes per input byte (plus the final literals); a larger claim is
// corrupt and is refused before anything is allocated.
constexpr std::uint64_t kMaxRatio = 255;
constexpr std::uint64_t kRatioSlack = 64;

}  // namespace

bool ReadLz4Block(IStream& stream, std::uint8_t* dst, std::uint32_t raw, std::uint32_t packed) {
  if (packed == 0) return raw == 0 || stream.Read(dst, raw) == raw;
  if (Remaining(stream) < packed) return false;
  const std::uint32_t start = stream.Tell();
  bool ok = false;
  if (const std::uint8_t* src = stream.Map(packed)) {
    ok = Lz4DecodeBlock(src, packed, dst, raw);
    stream.Unmap();
  } else {
    // A stream that cannot show its bytes in place: read them into a scratch block.
    std::vector<std::uint8_t> scratch(packed);
    if (stream.Read(scratch.data(), packed) != packed) return false;
    ok = Lz4DecodeBlock(scratch.data(), packed, dst, raw);
  }
  stream.Seek(start + packed);
  return ok;
}

bool ReadLz4Buffer(IStream& stream, Buffer& buffer) {
  std::uint32_t packed = 0;
  std::uint32_t raw = 0;
  if (stream.ReadU32(&packed) != 4 || stream.ReadU32(&raw) != 4) return false;
  if (packed > Remaining(stream)) return false;
  if (packed > 0 && raw > static_cast<std::uint64_t>(packed) * kMaxRatio + kRatioSlack) return false;
  if (packed == 0 && raw > Remaining(stream)) return false;
  if (buffer.capacity < raw) buffer.Reserve(raw, false);
  buffer.size = raw;
  return ReadLz4Block(stream, buffer.data, raw, packed);
}

}  // namespace kiv
