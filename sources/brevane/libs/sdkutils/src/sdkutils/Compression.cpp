#include "sdkutils/Compression.h"

#include <zlib.h>

#include <climits>

namespace sdkutils {
namespace {

constexpr std::size_t kChunk = 4096;

// Runs one zlib stream over the whole input in 4096-byte output chunks, appending what each call
// produces, while the call answers Z_OK; answers the last result. zlib counts input in 32-bit
// units, so larger inputs are fed in pieces; step(z, last_input) makes one deflate or inflate call.
template <class Step>
int Pump(z_stream& z, std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, Step step) {
  const std::uint8_t* next = input.data();
  std::size_t left = input.size();
  std::uint8_t chunk[kChunk];
  int rc;
  do {
    if (z.avail_in == 0 && left != 0) {
      const std::size_t give = left > UINT_MAX ? UINT_MAX : left;
      z.next_in = const_cast<Bytef*>(next);
      z.avail_in = static_cast<uInt>(give);
      next += give;
      left -= give;
    }
    z.next_out = chunk;
    z.avail_out = kChunk;
    rc = step(z, left == 0);
    if (rc == Z_OK || rc == Z_STREAM_END) output.insert(output.end(), chunk, chunk + (kChunk - z.avail_out));
  } while (rc == Z_OK);
  return rc;
}

}  // namespace

int Deflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, int level) {
  if (input.empty()) return kZlibEmptyInput;
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return kZlibInitFailed;
  const int rc =
      Pump(z, input, output, [](z_stream& s, bool last) { return deflate(&s, last ? Z_FINISH : Z_NO_FLUSH); });
  deflateEnd(&z);
  return rc == Z_STREAM_END ? kZlibDone : kZlibStreamError;
}

int Inflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, std::size_t maxOutput) {
  if (input.empty()) return kZlibEmptyInput;
  z_stream z{};
  if (inflateInit2(&z, 15) != Z_OK) return kZlibInitFailed;
  const std::size_t start = output.size();
  bool capped = false;
  const int rc = Pump(z, input, output, [&](z_stream& s, bool) {
    // The chunk of the previous call is in the output by now.
    if (output.size() - start > maxOutput) {
      capped = true;
      return Z_BUF_ERROR;
    }
    return inflate(&s, Z_NO_FLUSH);
  });
  inflateEnd(&z);
  if (capped || (rc == Z_STREAM_END && output.size() - start > maxOutput)) {
    output.resize(start);
    return kZlibOutputTooLarge;
  }
  return rc == Z_STREAM_END ? kZlibDone : kZlibStreamError;
}

}  // namespace sdkutils
