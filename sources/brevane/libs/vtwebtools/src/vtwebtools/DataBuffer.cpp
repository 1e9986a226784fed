#include "vtwebtools/DataBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace vtwebtools {

DataBuffer::DataBuffer(std::uint64_t growth_step) : growth_step_(growth_step == 0 ? 1 : growth_step) {}

DataBuffer::~DataBuffer() { std::free(data_); }

bool DataBuffer::Reserve(std::uint64_t capacity) {
  if (capacity <= capacity_) return true;
  const std::uint64_t remainder = capacity % growth_step_;
  if (remainder != 0) {
    const std::uint64_t pad = growth_step_ - remainder;
    if (capacity > std::numeric_limits<std::uint64_t>::max() - pad) return false;
    capacity += pad;
  }
  if (capacity > std::numeric_limits<std::size_t>::max()) return false;
  void* grown = std::realloc(data_, static_cast<std::size_t>(capacity));
  if (!grown) return false;
  data_ = static_cast<std::uint8_t*>(grown);
  capacity_ = capacity;
  return true;
}

bool DataBuffer::Append(const void* bytes, std::uint64_t count) {
  if (count == 0) return true;
  if (!bytes || count > std::numeric_limits<std::uint64_t>::max() - size_) return false;
  if (!Reserve(size_ + count)) return false;
  std::memcpy(data_ + size_, bytes, static_cast<std::size_t>(count));
  size_ += count;
  return true;
}

}  // namespace vtwebtools
