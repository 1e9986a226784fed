/*
 * Copies elements one by one between differing layouts, or in a single block when both sides are
 * tightly packed.
 */
#include "core/StridedCopy.h"

#include <cstring>

namespace kiv {

void* StridedCopy(void* dst, std::uint32_t dstStride, const void* src, std::uint32_t srcStride,
                  std::uint32_t elementSize, std::uint32_t count) {
  if (dstStride == 0) dstStride = elementSize;
  if (srcStride == 0) srcStride = elementSize;
  auto* d = static_cast<std::uint8_t*>(dst);
  const auto* s = static_cast<const std::uint8_t*>(src);
  if (dstStride == elementSize && srcStride == elementSize) {
    // The size is widened before multiplying, so a large count does not wrap at 32 bits where
    // size_t is wider.
    std::memmove(d, s, static_cast<std::size_t>(elementSize) * count);
    return dst;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::memmove(d, s, elementSize);
    d += dstStride;
    s += srcStride;
  }
  return dst;
}

}  // namespace kiv
