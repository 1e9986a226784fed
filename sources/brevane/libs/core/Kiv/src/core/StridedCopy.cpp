#include "core/StridedCopy.h"

#include <cstring>

namespace kiv {

void* StridedCopy(void* dst, std::uint32_t dst_stride, const void* src, std::uint32_t src_stride,
                  std::uint32_t element_size, std::uint32_t count) {
  if (dst_stride == 0) dst_stride = element_size;
  if (src_stride == 0) src_stride = element_size;
  auto* d = static_cast<std::uint8_t*>(dst);
  const auto* s = static_cast<const std::uint8_t*>(src);
  if (dst_stride == element_size && src_stride == element_size) {
    std::memmove(d, s, static_cast<std::size_t>(element_size) * count);
    return dst;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::memmove(d, s, element_size);
    d += dst_stride;
    s += src_stride;
  }
  return dst;
}

}  // namespace kiv
