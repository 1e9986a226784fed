#pragma once
// Copying vertex elements between arrays of different strides.
#include <cstdint>

namespace kiv {

// Copies count elements of element_size bytes; a stride of 0 means element_size (tightly packed).
// Answers dst. Overlapping tightly packed ranges are copied as if through a buffer; with strides,
// each element is copied as a whole.
void* StridedCopy(void* dst, std::uint32_t dstStride, const void* src, std::uint32_t srcStride,
                  std::uint32_t elementSize, std::uint32_t count);

}  // namespace kiv
