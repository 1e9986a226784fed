#pragma once
// Growable engine byte storage and the process-wide hooks it allocates through.
#include <cstddef>
#include <cstdint>

namespace kiv {

using ReallocFn = void* (*)(void* ptr, std::size_t size);
using FreeFn = void (*)(void* ptr);

// The hook values the application installs at launch: the system's realloc and free.
void* ReallocHook(void* ptr, std::size_t size);
void FreeHook(void* ptr);

// Installs the buffer hooks (done once at launch, before any other thread exists).
void SetBufferHooks(ReallocFn reallocFn, FreeFn freeFn);
ReallocFn GetReallocHook();
FreeFn GetFreeHook();

// Growable byte buffer. `capacity == 0` means the buffer owns nothing: `data` is null or points at
// borrowed bytes. Callers write `size` themselves after reserving.
class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  virtual ~Buffer();

  // Forgets the storage without freeing it (hands it to another owner).
  virtual void Clear();
  // Additional bytes to reserve beyond a requested size.
  virtual std::uint64_t ExtraCapacity(std::uint64_t size, bool exact);

  // Makes capacity at least size + ExtraCapacity(size, exact); exact = false rounds up to 16 bytes.
  // Bytes that become owned are zero-filled; borrowed bytes are copied (only the `size` used ones).
  void Reserve(std::uint64_t size, bool exact);

  // Wraps bytes owned elsewhere (capacity stays 0, nothing is freed).
  void Borrow(void* bytes, std::uint64_t length) {
    data = static_cast<std::uint8_t*>(bytes);
    size = length;
    capacity = 0;
  }
  // Appends bytes, growing geometrically.
  void Append(const void* bytes, std::uint64_t length);

  std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  std::uint64_t capacity = 0;
};

// Rotates [first, last) so that middle becomes the first byte; returns the new position of the byte
// that was at first.
std::uint8_t* Rotate(std::uint8_t* first, std::uint8_t* middle, std::uint8_t* last);

}  // namespace kiv
