/*
 * Hands out room for JSON nodes by advancing a used count inside the newest block, and puts a new
 * block at the head of the chain when the next node does not fit. Release walks the chain from
 * newest to oldest, after which every node handed out is invalid.
 */
#include "pell_json_block_allocator.h"

#include "pell_json.h"
#include "pell_memory.h"

namespace pell {
namespace {

struct BlockHeader {
  std::uint64_t capacity;
  std::uint64_t used;
  std::uint64_t self;
  std::uint64_t previous;
};
static_assert(sizeof(BlockHeader) == 32);
// The first node sits right behind the header, so the header size must be a multiple of the node's
// alignment.
static_assert(sizeof(BlockHeader) % alignof(JsonValue) == 0);

constexpr std::uint64_t kNodeSize = sizeof(JsonValue);

}  // namespace

void* JsonBlockAllocator::Allocate() {
  auto* block = static_cast<BlockHeader*>(head);
  // With 56-byte nodes a 200-byte block holds three: the used count goes 32, 88, 144, 200, and the
  // fourth node opens a new block.
  if (!block || block->used + kNodeSize > block->capacity) {
    std::uint64_t capacity = kNodeSize + sizeof(BlockHeader);
    if (blockSize > capacity) capacity = blockSize;
    // Blocks are carved in whole nodes, so the used count stays node-aligned.
    void* fresh =
        PellAllocUncategorized(static_cast<std::size_t>(capacity), "pell_json_block_allocator", "Allocate", __LINE__);
    // `head` is still unchanged here, so a failure leaves the earlier nodes valid.
    if (!fresh) return nullptr;
    auto* header = static_cast<BlockHeader*>(fresh);
    header->capacity = capacity;
    header->used = sizeof(BlockHeader);
    header->self = reinterpret_cast<std::uintptr_t>(fresh);
    header->previous = reinterpret_cast<std::uintptr_t>(head);
    head = fresh;
    block = header;
  }
  void* node = reinterpret_cast<unsigned char*>(block) + block->used;
  block->used += kNodeSize;
  return node;
}

void JsonBlockAllocator::Release() {
  while (head) {
    auto* header = static_cast<BlockHeader*>(head);
    // The link lives inside the block, so it has to be read before the block is freed.
    void* previous = reinterpret_cast<void*>(static_cast<std::uintptr_t>(header->previous));
    PellFree(head);
    head = previous;
  }
}

}  // namespace pell
