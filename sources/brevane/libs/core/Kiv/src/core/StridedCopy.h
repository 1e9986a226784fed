#pragma once
// Copying vertex elements between arrays of different strides.
#include <cstdint>

namespace kiv {

// Copies count elements of element_size bytes; a stride of 0 means element_size (tightly packed).
// Answers dst. Overlapping tightly packed ranges are copied as if through a buffer; with strides,
// each element is copied as a whole.
void* StridedCopy(void* dst, std::uint32_t dst_stride, const void* src, std::uint32_t src_stride,
                  std::uint32_t element_size, std::uint32_t count);

}  // namespace kiv
