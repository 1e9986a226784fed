/*
 * Implements streams over a Buffer that either owns its bytes and grows, or borrows a fixed block.
 * Reads, seeks and skips are shared by both forms and keep the position within the content; the
 * forms differ in Write, which grows the buffer or stops at the block's end.
 */
#include "stream/MemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kiv {

MemoryStream::MemoryStream(const void* bytes, std::uint32_t size) {
  if (size) {
    content_.Reserve(size, false);
    std::memcpy(content_.data, bytes, size);
    content_.size = size;
  }
}

void MemoryStream::Reset() {
  // Capacity 0 marks borrowed or absent bytes, which must not reach the free hook.
  if (content_.capacity != 0) GetFreeHook()(content_.data);
  content_.Clear();
  position_ = 0;
}

std::uint32_t MemoryStream::Read(void* destination, std::uint32_t count) {
  return ReadFromBlock(content_.data, GetSize(), position_, destination, count);
}

std::uint32_t MemoryStream::ReadTyped(void* value, std::uint32_t width) {
  return ReadTypedFromBlock(content_.data, GetSize(), position_, value, width);
}

void MemoryStream::Seek(std::uint32_t position) {
  const std::uint32_t size = GetSize();
  position_ = position < size ? position : size;
}

void MemoryStream::Skip(std::int32_t delta) {
  if (delta != 0) position_ = ClampedSkip(position_, delta, GetSize());
}

const std::uint8_t* MemoryStream::Map(std::uint32_t) {
  if (content_.size == 0) return nullptr;
  mapped_ = true;
  return content_.data + position_;
}

std::uint32_t MemoryStream::Write(const void* source, std::uint32_t count) {
  if (count == 0) return 0;
  const std::uint64_t p = position_;
  // The sum is taken in 64 bits so that it cannot wrap. The content is limited to what a 32-bit
  // position can reach: at position 4294967290 a write of 10 bytes is cut to 5.
  if (p + count > UINT32_MAX) count = static_cast<std::uint32_t>(UINT32_MAX - p);
  if (count == 0) return 0;
  const std::uint64_t end = p + count;
  if (end > content_.size) {
    // Doubling keeps repeated small writes from reallocating each time: an end of 150 with
    // capacity 128 asks for 300. If the capacity still falls short afterwards, exactly the needed
    // size is requested.
    if (end >= content_.capacity) content_.Reserve(2 * end, true);
    if (content_.capacity < end) content_.Reserve(end, false);
    content_.size = end;
  }
  std::memcpy(content_.data + p, source, count);
  position_ = static_cast<std::uint32_t>(end);
  return count;
}

// Cuts the write at the block's end: with size 10 and position 8, a count of 5 copies 2 bytes and
// answers 2.
std::uint32_t MemoryStream::WriteInPlace(const void* source, std::uint32_t count) {
  const std::uint32_t size = GetSize();
  if (position_ >= size || count == 0) return 0;
  const std::uint32_t left = size - position_;
  const std::uint32_t n = count < left ? count : left;
  std::memcpy(content_.data + position_, source, n);
  position_ += n;
  return n;
}

MemoryViewStream::MemoryViewStream(void* bytes, std::uint32_t size) { content_.Borrow(bytes, size); }

MemoryViewStream::MemoryViewStream(const void* bytes, std::uint32_t size) : readOnly_(true) {
  content_.Borrow(const_cast<void*>(bytes), size);
}

std::uint32_t MemoryViewStream::Write(const void* source, std::uint32_t count) {
  return readOnly_ ? 0 : WriteInPlace(source, count);
}

AlignedMemoryStream::AlignedMemoryStream(std::uint32_t size, std::uint32_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) alignment = 16;
  // The spare alignment - 1 bytes leave room to move the start up. For size 100 and alignment 64,
  // 163 bytes are allocated; a block at 0x1010 is used from 0x1040, 48 bytes in, and ends at byte
  // 148.
  const std::size_t total = static_cast<std::size_t>(size) + alignment - 1;
  raw_ = static_cast<std::uint8_t*>(std::calloc(total ? total : 1, 1));
  if (!raw_) throw std::bad_alloc();
  const auto address = reinterpret_cast<std::uintptr_t>(raw_);
  const std::uintptr_t aligned = (address + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
  content_.Borrow(raw_ + (aligned - address), size);
}

AlignedMemoryStream::~AlignedMemoryStream() {
  // content_ points into raw_, so it lets go before the block is freed; the base class destroys
  // content_ only after this body.
  content_.Clear();
  std::free(raw_);
}

}  // namespace kiv
