#pragma once
// The node pool of the engine's JSON reader: nodes are carved one after another from blocks on a
// chain, nothing is freed on its own, and releasing the pool frees the whole chain in one walk.
// Each block starts with four 64-bit words: capacity in bytes, bytes used (counted from the block
// start, so it begins at the header size), the block's own address and the previous block.
#include <cstddef>
#include <cstdint>

namespace pell {

class JsonBlockAllocator {
 public:
  explicit JsonBlockAllocator(std::size_t blockSize) : blockSize(blockSize) {}
  ~JsonBlockAllocator() { Release(); }
  JsonBlockAllocator(const JsonBlockAllocator&) = delete;
  JsonBlockAllocator& operator=(const JsonBlockAllocator&) = delete;

  // Room for one node (not zero-filled), or null when a new block cannot be had.
  void* Allocate();
  // Frees every block of the chain; the pool is empty again afterwards.
  void Release();

  void* head = nullptr;
  std::size_t blockSize;
};

}  // namespace pell
