#include "vtwebtools/DataBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace vtwebtools {

DataBuffer::DataBuffer(std::uint64_t growthStep) : growthStep_(growthStep == 0 ? 1 : growthStep) {}

DataBuffer::~DataBuffer() { std::free(data_); }

bool DataBuffer::Reserve(std::uint64_t capacity) {
  if (capacity <= capacity_) return true;
  const std::uint64_t rounded = RoundUp(capacity);
  if (rounded == 0 || rounded > std::numeric_limits<std::size_t>::max()) return false;
  void* grown = std::realloc(data_, static_cast<std::size_t>(rounded));
  if (!grown) return false;
  data_ = static_cast<std::uint8_t*>(grown);
  capacity_ = rounded;
  return true;
}

std::uint64_t DataBuffer::RoundUp(std::uint64_t size) const {
  const std::uint64_t remainder = size % growthStep_;
  if (remainder == 0) return size;
  const std::uint64_t pad = growthStep_ - remainder;
  return size > std::numeric_limits<std::uint64_t>::max() - pad ? 0 : size + pad;
}

bool DataBuffer::Append(const void* bytes, std::uint64_t count) {
  if (count == 0) return true;
  if (!bytes || count > sizeLimit_ || size_ > sizeLimit_ - count) return false;
  const std::uint64_t needed = size_ + count;
  // At least doubling keeps a long body from being moved once per received block, up to the size
  // limit, so a capped buffer never holds twice its limit; when that much memory is not to be had,
  // the exact size is tried.
  if (needed > capacity_) {
    std::uint64_t doubled = capacity_ <= std::numeric_limits<std::uint64_t>::max() / 2 ? 2 * capacity_ : needed;
    if (doubled > sizeLimit_) doubled = sizeLimit_;
    if (!(needed < doubled && Reserve(doubled)) && !Reserve(needed)) return false;
  }
  std::memcpy(data_ + size_, bytes, static_cast<std::size_t>(count));
  size_ += count;
  return true;
}

}  // namespace vtwebtools
