/*
 * Hands the running value and the length straight to zlib's crc32_z.
 */
#include "core/Crc32.h"

#include <zlib.h>

namespace kiv {

std::uint32_t Crc32(const void* bytes, std::uint64_t n, std::uint32_t crc) {
  return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(n)));
}

}  // namespace kiv
