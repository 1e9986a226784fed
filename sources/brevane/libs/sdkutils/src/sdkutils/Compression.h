#pragma once
// zlib-format (RFC 1950) compression of byte arrays.
#include <cstdint>
#include <span>
#include <vector>

namespace sdkutils {

enum ZlibResult : int {
  kZlibDone = 0,
  kZlibInitFailed = 1,
  kZlibStreamError = 2,  // compression failed, or corrupt or truncated input
  kZlibEmptyInput = 3,
};

// Compresses the input as one zlib stream (deflate, window bits 15, memory level 8, default
// strategy) at the given level and appends it to the output.
int Deflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, int level);

// Decompresses one zlib stream and appends the result to the output. Only a stream that reaches its
// proper end counts as done.
int Inflate(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output);

}  // namespace sdkutils
