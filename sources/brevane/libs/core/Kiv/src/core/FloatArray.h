#pragma once
// FloatArray: a float array with 16 floats of inline storage, used for shader parameter values.
// Growth takes zero-filled heap storage of max(4 x capacity, needed) floats and copies the old
// elements, so floats appended after a growth read as zero.
#include <cstddef>
#include <cstdint>

class FloatArray {
 public:
  static constexpr std::uint32_t kInline = 16;

  FloatArray() = default;
  FloatArray(const FloatArray& other);
  FloatArray(FloatArray&& other) noexcept;
  FloatArray& operator=(const FloatArray& other);
  FloatArray& operator=(FloatArray&& other) noexcept;
  ~FloatArray();

  // Grows the size by n floats and answers a pointer to the first new one. Their values are what
  // the storage held: zero after a growth or in fresh inline storage.
  float* AppendUninitialized(std::uint32_t n);
  void Append(const float* values, std::uint32_t n);
  // Resizes; floats added by growing are zero.
  void Resize(std::uint32_t n);
  void Clear() { size_ = 0; }

  float* Data() { return data_; }
  const float* Data() const { return data_; }
  std::uint32_t Size() const { return size_; }
  std::uint32_t Capacity() const { return capacity_; }
  bool OnHeap() const { return data_ != inline_; }
  float& operator[](std::uint32_t i) { return data_[i]; }
  float operator[](std::uint32_t i) const { return data_[i]; }

 private:
  void Grow(std::uint64_t needed);
  void Assign(const FloatArray& other);
  void TakeFrom(FloatArray& other);  // this holds no heap block

  float inline_[kInline] = {};
  std::uint32_t capacity_ = kInline;
  float* data_ = inline_;
  std::uint32_t size_ = 0;
};
