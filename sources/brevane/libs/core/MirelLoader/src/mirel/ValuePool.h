#pragma once
// Pools of single parameter values. A parameter that holds one value does not take a heap block of
// its own: its slot comes from the pool of its slot size, which kinds of the same size share.
//
// A pool is a table of blocks of 512 slots and a stack of the blocks that have room. Each slot is
// the value followed by the 64-bit index of its block, so a returned slot finds its block. A block
// allocates its buffer (zero-filled) on first use and frees it when its last slot comes back; its
// record stays in the table. The pools are process-wide and unlocked: parameters are made, loaded
// and released on the thread that loads scenes.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

class ValuePool {
 public:
  static constexpr std::uint32_t kBlockSlots = 512;
  static constexpr std::size_t kLargestSlot = 64;

  // The pool for values of `size` bytes (1 .. kLargestSlot).
  static ValuePool& ForSize(std::size_t size);

  explicit ValuePool(std::size_t size);
  // Frees the blocks' buffers; values still in them are gone.
  ~ValuePool();
  ValuePool(const ValuePool&) = delete;
  ValuePool& operator=(const ValuePool&) = delete;

  // A free slot of the pool's size, aligned for any value up to 8-byte alignment.
  void* Take();
  // Gives back a slot that Take handed out.
  void Return(void* slot);

  // Statistics for tests.
  std::size_t BlockCount() const { return blocks_.size(); }
  std::size_t UsedSlots() const;

 private:
  struct Block {
    unsigned char* buffer = nullptr;
    std::int32_t freeHead = -1;
    std::uint32_t used = 0;
    std::uint32_t highWater = 0;
  };

  std::size_t valueBytes_;  // the value's room, rounded up to 8
  std::size_t stride_;      // value room + the block index
  std::vector<Block> blocks_;
  std::vector<std::uint32_t> withRoom_;
};

// Storage of `count` values of type T: one value comes from its pool, more from the heap. Values are
// value-initialised (numbers 0, pointers null, texts empty).
template <class T>
T* NewValues(std::uint32_t count) {
  static_assert(sizeof(T) <= ValuePool::kLargestSlot && alignof(T) <= 8);
  if (count == 1) return new (ValuePool::ForSize(sizeof(T)).Take()) T();
  return new T[count]();
}

template <class T>
void DeleteValues(T* values, std::uint32_t count) {
  if (!values) return;
  if (count == 1) {
    values->~T();
    ValuePool::ForSize(sizeof(T)).Return(values);
  } else {
    delete[] values;
  }
}
