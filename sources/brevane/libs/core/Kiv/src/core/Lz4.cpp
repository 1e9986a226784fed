#include "core/Lz4.h"

#include <lz4.h>

#include <climits>

namespace kiv {

bool Lz4DecodeBlock(const std::uint8_t* src, std::uint64_t packed, std::uint8_t* dst, std::uint64_t raw) {
  if (packed > INT_MAX || raw > INT_MAX) return false;
  if (!src || (!dst && raw > 0)) return false;
  // The safe decoder never reads past `packed` input bytes nor writes past `raw` output bytes, and
  // fails unless the block ends exactly at the end of its input.
  const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(src), reinterpret_cast<char*>(dst),
                                    static_cast<int>(packed), static_cast<int>(raw));
  return n >= 0 && static_cast<std::uint64_t>(n) == raw;
}

}  // namespace kiv
