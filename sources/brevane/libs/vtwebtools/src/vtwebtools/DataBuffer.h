#pragma once
// The HTTP layer's growable byte buffer: response bodies and delivered chunks.
#include <cstdint>
#include <limits>

namespace vtwebtools {

class DataBuffer {
 public:
  // An empty buffer; its data stays unallocated until the first append. A growth step of 0
  // counts as 1.
  explicit DataBuffer(std::uint64_t growthStep = 16);
  ~DataBuffer();
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // Appends count bytes. When they do not fit, the capacity becomes the new size or twice the old
  // capacity, whichever is more (but no more than the size limit allows), rounded up to a multiple
  // of the growth step. False, with the buffer unchanged, when the size would pass the size limit
  // or not fit in 64 bits, or the memory cannot be had.
  bool Append(const void* bytes, std::uint64_t count);
  // Makes room for at least capacity bytes, rounded up to the growth step; false as Append.
  bool Reserve(std::uint64_t capacity);
  // Size 0; the memory stays.
  void Clear() { size_ = 0; }
  // The most bytes the buffer may hold (no limit at construction); a smaller size is kept.
  void SetSizeLimit(std::uint64_t limit) { sizeLimit_ = limit; }
  std::uint64_t SizeLimit() const { return sizeLimit_; }

  const std::uint8_t* Data() const { return data_; }
  std::uint64_t Size() const { return size_; }
  std::uint64_t Capacity() const { return capacity_; }

 private:
  // size rounded up to the growth step; 0 when that does not fit in 64 bits.
  std::uint64_t RoundUp(std::uint64_t size) const;

  std::uint64_t size_ = 0;
  std::uint64_t capacity_ = 0;
  std::uint64_t growthStep_;
  std::uint64_t sizeLimit_ = std::numeric_limits<std::uint64_t>::max();
  std::uint8_t* data_ = nullptr;
};

}  // namespace vtwebtools
