/*
 * Keeps up to 16 floats inside the object and moves to a heap block beyond that. While the storage
 * is inline, data_ points into the object itself, so copies and moves must set it up anew instead
 * of copying the pointer.
 */
#include "core/FloatArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

FloatArray::FloatArray(const FloatArray& other) { Assign(other); }

FloatArray::FloatArray(FloatArray&& other) noexcept { TakeFrom(other); }

void FloatArray::TakeFrom(FloatArray& other) {
  if (other.OnHeap()) {
    data_ = other.data_;
    capacity_ = other.capacity_;
    // The donor goes back to its inline storage; otherwise both destructors would free the same
    // block.
    other.data_ = other.inline_;
    other.capacity_ = kInline;
  } else {
    std::memcpy(inline_, other.inline_, sizeof(inline_));
  }
  size_ = other.size_;
  other.size_ = 0;
}

FloatArray& FloatArray::operator=(const FloatArray& other) {
  if (this != &other) {
    // With the size at zero, a growth inside Assign does not copy the old floats, which are about
    // to be overwritten.
    size_ = 0;
    Assign(other);
  }
  return *this;
}

FloatArray& FloatArray::operator=(FloatArray&& other) noexcept {
  if (this == &other) return *this;
  if (OnHeap()) std::free(data_);
  data_ = inline_;
  capacity_ = kInline;
  size_ = 0;
  TakeFrom(other);
  return *this;
}

FloatArray::~FloatArray() {
  if (OnHeap()) std::free(data_);
}

void FloatArray::Assign(const FloatArray& other) {
  if (other.size_ > capacity_) Grow(other.size_);
  if (other.size_) std::memcpy(data_, other.data_, other.size_ * sizeof(float));
  size_ = other.size_;
}

void FloatArray::Grow(std::uint64_t needed) {
  // From 16 inline floats, a need of 17 gives 64 and a need of 100 gives 100.
  std::uint64_t capacity = static_cast<std::uint64_t>(capacity_) * 4;
  if (capacity < needed) capacity = needed;
  if (capacity > UINT32_MAX) throw std::bad_alloc();
  auto* block = static_cast<float*>(std::calloc(capacity, sizeof(float)));
  if (!block) throw std::bad_alloc();
  if (size_) std::memcpy(block, data_, size_ * sizeof(float));
  if (OnHeap()) std::free(data_);
  data_ = block;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

float* FloatArray::AppendUninitialized(std::uint32_t n) {
  // Added in 64 bits, so a sum past 32 bits reaches Grow's limit instead of wrapping to a small
  // size.
  const std::uint64_t needed = static_cast<std::uint64_t>(size_) + n;
  if (needed > capacity_) Grow(needed);
  float* first = data_ + size_;
  size_ = static_cast<std::uint32_t>(needed);
  return first;
}

// values must not point into this array, because a growth frees the old block before the copy.
void FloatArray::Append(const float* values, std::uint32_t n) {
  float* dst = AppendUninitialized(n);
  if (n) std::memcpy(dst, values, n * sizeof(float));
}

void FloatArray::Resize(std::uint32_t n) {
  if (n <= size_) {
    size_ = n;
    return;
  }
  const std::uint32_t old = size_;
  float* added = AppendUninitialized(n - old);
  // Needed because the slots can still hold floats from before a Clear or a shrink.
  std::memset(added, 0, (n - old) * sizeof(float));
}
