/*
 * Packs several pieces into one allocation in two passes. Reserve adds up the sizes, Allocate gets
 * the block, and Carve hands out the pieces, which should repeat the reserved sizes and alignments
 * in the same order.
 */
#include "pell_linear_allocator.h"

#include "pell_memory.h"

namespace pell {
namespace {
constexpr std::int64_t kMaxCapacity = INT32_MAX;

// The alignment must be a power of two: 13 with 8 gives (12 | 7) + 1 = 16, and 16 stays 16.
std::int64_t AlignUp(std::int64_t value, std::int64_t alignment) { return ((value - 1) | (alignment - 1)) + 1; }
}  // namespace

void LinearAllocator::Reserve(std::int32_t size, std::int32_t alignment) {
  if (alignment > largestAlignment_) largestAlignment_ = alignment;
  const std::int64_t capacity = AlignUp(capacity_, alignment > 0 ? alignment : 1) + size;
  if (size < 0 || capacity > kMaxCapacity) {
    // Reserve returns nothing, so the flag carries the failure to Allocate.
    overflow_ = true;
    return;
  }
  capacity_ = static_cast<std::int32_t>(capacity);
}

bool LinearAllocator::Allocate() {
  if (overflow_) return false;
  // Reserve counted offsets from zero, but Carve aligns real addresses; the extra room covers the
  // padding a less aligned base needs.
  const std::int64_t capacity = static_cast<std::int64_t>(capacity_) + largestAlignment_;
  if (capacity > kMaxCapacity) return false;
  capacity_ = static_cast<std::int32_t>(capacity);
  base_ = PellAlloc(static_cast<std::size_t>(capacity_), 0, "pell_linear_allocator", "Allocate", __LINE__);
  cursor_ = reinterpret_cast<std::uintptr_t>(base_);
  return base_ != nullptr;
}

void* LinearAllocator::Carve(std::int32_t size, std::int32_t alignment) {
  if (!base_) return nullptr;
  const std::uintptr_t a = static_cast<std::uintptr_t>(alignment > 0 ? alignment : 1);
  const std::uintptr_t piece = ((cursor_ - 1) | (a - 1)) + 1;
  cursor_ = piece + static_cast<std::uintptr_t>(size < 0 ? 0 : size);
  // The cursor has already moved, so later calls fail too.
  if (cursor_ > reinterpret_cast<std::uintptr_t>(base_) + static_cast<std::uintptr_t>(capacity_)) return nullptr;
  return reinterpret_cast<void*>(piece);
}

void LinearAllocator::Release() {
  PellFree(base_);
  base_ = nullptr;
  cursor_ = 0;
}

}  // namespace pell
