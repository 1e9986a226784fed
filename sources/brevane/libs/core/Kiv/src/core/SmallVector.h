#pragma once
// A vector with inline room for N elements: it lives inside its owner while the size fits and
// moves to the heap above that. Growth takes the larger of four times the old capacity and the
// size needed. Materials use it so that the common single-pass material allocates nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace kiv::video {

template <class T, std::size_t N>
class SmallVector {
 public:
  SmallVector() = default;
  SmallVector(const SmallVector& other) { Assign(other); }
  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) {
      clear();
      Assign(other);
    }
    return *this;
  }
  ~SmallVector() {
    clear();
    if (!IsInline()) ::operator delete(data_, std::align_val_t(alignof(T)));
  }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  bool IsInline() const { return data_ == InlineData(); }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }

  // Surplus elements are destroyed from the end; new ones are value-initialised.
  void resize(std::size_t n) {
    if (n > capacity_) Grow(n);
    while (size_ > n) std::destroy_at(data_ + --size_);
    for (; size_ < n; ++size_) std::construct_at(data_ + size_);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) Grow(size_ + 1);
    std::construct_at(data_ + size_, value);
    ++size_;
  }
  void clear() {
    if constexpr (std::is_trivially_destructible_v<T>) {
      size_ = 0;
    } else {
      while (size_ > 0) std::destroy_at(data_ + --size_);
    }
  }

  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  T* InlineData() const { return reinterpret_cast<T*>(const_cast<unsigned char*>(inline_)); }
  void Grow(std::size_t needed) {
    const std::size_t capacity = std::max(capacity_ * 4, needed);
    T* storage = static_cast<T*>(::operator new(capacity * sizeof(T), std::align_val_t(alignof(T))));
    for (std::size_t i = 0; i < size_; ++i) {
      std::construct_at(storage + i, std::move(data_[i]));
      std::destroy_at(data_ + i);
    }
    if (!IsInline()) ::operator delete(data_, std::align_val_t(alignof(T)));
    data_ = storage;
    capacity_ = capacity;
  }
  // Copies into an empty vector (material copies run once per recorded draw: plain bytes go in one
  // block copy).
  void Assign(const SmallVector& other) {
    if (other.size_ > capacity_) Grow(other.size_);
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (other.size_ != 0) std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(T));
      size_ = other.size_;
    } else {
      for (; size_ < other.size_; ++size_) std::construct_at(data_ + size_, other.data_[size_]);
    }
  }

  alignas(T) unsigned char inline_[N * sizeof(T)];
  T* data_ = InlineData();
  std::size_t size_ = 0;
  std::size_t capacity_ = N;
};

}  // namespace kiv::video
