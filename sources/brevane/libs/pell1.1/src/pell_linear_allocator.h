#pragma once
// Sums a set of reservations, takes one block for all of them and hands out aligned pieces in the
// same order: an archive or a descriptor sheet gets all its tables from one heap allocation.
// Use: Reserve every table, Allocate once, Carve the tables in the same order, Release.
#include <cstdint>

namespace pell {

class LinearAllocator {
 public:
  LinearAllocator() = default;
  ~LinearAllocator() { Release(); }
  LinearAllocator(const LinearAllocator&) = delete;
  LinearAllocator& operator=(const LinearAllocator&) = delete;

  // Adds a reservation; alignment is a power of two.
  void Reserve(std::int32_t size, std::int32_t alignment);
  // Takes the block (capacity plus the largest alignment as slack); true when it was obtained.
  bool Allocate();
  // The next aligned piece, or null once the block is exhausted (every later request fails too).
  void* Carve(std::int32_t size, std::int32_t alignment);
  void Release();

  std::int32_t Capacity() const { return capacity_; }
  std::int32_t LargestAlignment() const { return largestAlignment_; }
  void* Base() const { return base_; }

 private:
  void* base_ = nullptr;
  std::uintptr_t cursor_ = 0;
  std::int32_t capacity_ = 0;
  std::int32_t largestAlignment_ = 8;
  // Set when the reservations no longer fit 32 bits; Allocate then fails.
  bool overflow_ = false;
};

}  // namespace pell
