#pragma once
// zlib-format (RFC 1950) compression of byte arrays.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace sdkutils {

enum ZlibResult : int {
  kZlibDone = 0,
  kZlibInitFailed = 1,
  kZlibStreamError = 2,  // compression failed, or corrupt or truncated input
  kZlibEmptyInput = 3,
  kZlibOutputTooLarge = 4,  // inflating would pass the caller's cap
};

// Compresses the input as one zlib stream (deflate, window bits 15, memory level 8, default
// strategy) at the given level and appends it to the output.
int Deflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, int level);

// Decompresses one zlib stream and appends the result to the output. Only a stream that reaches its
// proper end counts as done. A stream that would append more than maxOutput bytes stops there
// (within one 4096-byte chunk) with kZlibOutputTooLarge and the output back at its old size, so a
// small input cannot make the output grow without bound.
int Inflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output,
            std::size_t maxOutput = std::numeric_limits<std::size_t>::max());

}  // namespace sdkutils
