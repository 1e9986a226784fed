#include "sdkutils/Compression.h"

#include <zlib.h>

#include <climits>

namespace sdkutils {
namespace {

constexpr std::size_t kChunk = 4096;

// zlib counts input in 32-bit units; larger inputs are fed in pieces.
void FeedInput(z_stream& z, const std::uint8_t*& next, std::size_t& left) {
  if (z.avail_in != 0 || left == 0) return;
  const std::size_t give = left > UINT_MAX ? UINT_MAX : left;
  z.next_in = const_cast<Bytef*>(next);
  z.avail_in = static_cast<uInt>(give);
  next += give;
  left -= give;
}

}  // namespace

int Deflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, int level) {
  if (input.empty()) return kZlibEmptyInput;
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return kZlibInitFailed;
  const std::uint8_t* next = input.data();
  std::size_t left = input.size();
  std::uint8_t chunk[kChunk];
  int rc;
  do {
    FeedInput(z, next, left);
    z.next_out = chunk;
    z.avail_out = kChunk;
    rc = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    output.insert(output.end(), chunk, chunk + (kChunk - z.avail_out));
  } while (rc == Z_OK);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? kZlibDone : kZlibStreamError;
}

int Inflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output) {
  if (input.empty()) return kZlibEmptyInput;
  z_stream z{};
  if (inflateInit2(&z, 15) != Z_OK) return kZlibInitFailed;
  const std::uint8_t* next = input.data();
  std::size_t left = input.size();
  std::uint8_t chunk[kChunk];
  int rc;
  do {
    FeedInput(z, next, left);
    z.next_out = chunk;
    z.avail_out = kChunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_OK || rc == Z_STREAM_END) output.insert(output.end(), chunk, chunk + (kChunk - z.avail_out));
  } while (rc == Z_OK);
  inflateEnd(&z);
  return rc == Z_STREAM_END ? kZlibDone : kZlibStreamError;
}

}  // namespace sdkutils
