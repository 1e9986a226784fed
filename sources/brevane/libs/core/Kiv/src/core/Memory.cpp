#include "core/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kiv {
namespace {
ReallocFn g_realloc = nullptr;
FreeFn g_free = nullptr;
}  // namespace

void* ReallocHook(void* ptr, std::size_t size) { return std::realloc(ptr, size); }
void FreeHook(void* ptr) {
  if (ptr) std::free(ptr);
}

void SetBufferHooks(ReallocFn reallocFn, FreeFn freeFn) {
  g_realloc = reallocFn;
  g_free = freeFn;
}
// Until the application installs its hooks, buffers use the same system pair it would install, so
// that tools and tests that never launch the application still work.
ReallocFn GetReallocHook() { return g_realloc ? g_realloc : &ReallocHook; }
FreeFn GetFreeHook() { return g_free ? g_free : &FreeHook; }

Buffer::~Buffer() {
  if (capacity != 0) GetFreeHook()(data);
  Buffer::Clear();
}

void Buffer::Clear() {
  data = nullptr;
  size = 0;
  capacity = 0;
}

std::uint64_t Buffer::ExtraCapacity(std::uint64_t, bool) { return 0; }

void Buffer::Reserve(std::uint64_t want, bool exact) {
  const std::uint64_t needed = want + ExtraCapacity(want, exact);
  if (needed <= capacity) return;
  std::uint8_t* old = capacity != 0 ? data : nullptr;
  const std::uint64_t new_capacity = exact ? needed : (needed + 15) & ~std::uint64_t{15};
  auto* block = static_cast<std::uint8_t*>(GetReallocHook()(old, new_capacity));
  if (!block) throw std::bad_alloc();
  // Newly owned bytes read as zero: callers fill buffers partially and rely on the rest being clear.
  const std::uint64_t kept = old ? capacity : 0;
  std::memset(block + kept, 0, new_capacity - kept);
  if (!old && data && size) {
    // Borrowed bytes: copy only what the owner lent us, never past it.
    std::memcpy(block, data, std::min(size, new_capacity));
  }
  const std::uint64_t keepSize = size;
  Clear();
  data = block;
  size = keepSize;
  capacity = new_capacity;
}

void Buffer::Append(const void* bytes, std::uint64_t length) {
  if (length == 0) return;
  if (size + length > capacity) Reserve(std::max(size + length, capacity * 2), false);
  std::memcpy(data + size, bytes, length);
  size += length;
}

std::uint8_t* Rotate(std::uint8_t* first, std::uint8_t* middle, std::uint8_t* last) {
  if (first == middle || middle == last) return first;
  std::reverse(first, middle);
  std::reverse(middle, last);
  std::reverse(first, last);
  return first + (last - middle);
}

}  // namespace kiv
