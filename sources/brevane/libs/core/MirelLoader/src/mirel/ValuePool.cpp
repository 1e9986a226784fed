/*
 * Gives out fixed-size slots and takes them back, reusing returned slots before untouched ones.
 * Take serves from the block on top of withRoom_, and Return finds a slot's block through the
 * index stored behind the value. Both rely on a block's index standing on withRoom_ once while the
 * block has room and not at all while it is full.
 */
#include "mirel/ValuePool.h"

#include <cstdlib>
#include <cstring>

ValuePool& ValuePool::ForSize(std::size_t size) {
  // Made on first use and never destroyed: values may be released by static objects at exit.
  static ValuePool** pools = new ValuePool*[kLargestSlot + 1]();
  ValuePool*& pool = pools[size];
  if (!pool) pool = new ValuePool(size);
  return *pool;
}

// A size of 12 gives (12 + 7) & ~7 = 16 value bytes and a stride of 24, which keeps both value and
// index 8-aligned.
ValuePool::ValuePool(std::size_t size) : valueBytes_((size + 7) & ~std::size_t{7}), stride_(valueBytes_ + 8) {
  blocks_.reserve(1024);
}

ValuePool::~ValuePool() {
  for (Block& block : blocks_) std::free(block.buffer);
}

void* ValuePool::Take() {
  if (withRoom_.empty()) {
    blocks_.push_back(Block{});
    withRoom_.push_back(static_cast<std::uint32_t>(blocks_.size() - 1));
  }
  const std::uint32_t index = withRoom_.back();
  Block& block = blocks_[index];
  std::uint32_t slot;
  if (block.freeHead >= 0) {
    slot = static_cast<std::uint32_t>(block.freeHead);
    // A free slot's first four bytes hold the number of the next free slot, -1 at the end of the
    // list.
    std::memcpy(&block.freeHead, block.buffer + slot * stride_, sizeof(block.freeHead));
  } else {
    if (!block.buffer) {
      block.buffer = static_cast<unsigned char*>(std::calloc(kBlockSlots, stride_));
      if (!block.buffer) throw std::bad_alloc();
      block.highWater = 0;
    }
    slot = block.highWater++;
  }
  unsigned char* at = block.buffer + slot * stride_;
  const std::uint64_t owner = index;
  std::memcpy(at + valueBytes_, &owner, sizeof(owner));
  // The block in use is the top of the stack, so the pop removes exactly this one.
  if (++block.used == kBlockSlots) withRoom_.pop_back();
  return at;
}

void ValuePool::Return(void* value) {
  unsigned char* at = static_cast<unsigned char*>(value);
  std::uint64_t owner = 0;
  std::memcpy(&owner, at + valueBytes_, sizeof(owner));
  Block& block = blocks_[owner];
  if (block.used == kBlockSlots) withRoom_.push_back(static_cast<std::uint32_t>(owner));
  const std::int32_t slot = static_cast<std::int32_t>((at - block.buffer) / static_cast<std::ptrdiff_t>(stride_));
  std::memcpy(at, &block.freeHead, sizeof(block.freeHead));
  block.freeHead = slot;
  if (--block.used == 0) {
    // The free list lives inside the buffer, so its head and the high-water mark must be reset
    // along with it. The block is still on withRoom_, and the next Take from it allocates again.
    std::free(block.buffer);
    block.buffer = nullptr;
    block.freeHead = -1;
    block.highWater = 0;
  }
}

std::size_t ValuePool::UsedSlots() const {
  std::size_t n = 0;
  for (const Block& block : blocks_) n += block.used;
  return n;
}
