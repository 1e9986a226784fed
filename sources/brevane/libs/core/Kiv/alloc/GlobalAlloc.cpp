// The program's global allocation: every object starts zero-filled. Linked into every executable
// (not into the libraries) so that exactly one definition exists per program.
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Smaller blocks are taken with malloc and cleared here: the C library's calloc passes its
// per-thread cache of free blocks by and takes every block through the arena, several times the
// instructions of a cached malloc and its clearing. Larger blocks come from calloc, which gets
// fresh pages from the system already zero without touching them.
constexpr std::size_t kClearedHere = 64 * 1024;

void* ZeroAllocNoThrow(std::size_t size) noexcept {
  if (size == 0) size = 1;
  if (size >= kClearedHere) return std::calloc(size, 1);
  void* p = std::malloc(size);
  if (!p) return nullptr;
  // The barrier keeps the compiler from folding the two calls back into calloc.
  __asm__ volatile("" : : "r"(p) : "memory");
  std::memset(p, 0, size);
  return p;
}
void* ZeroAlloc(std::size_t size) {
  void* p = ZeroAllocNoThrow(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* ZeroAllocAligned(std::size_t size, std::align_val_t al) {
  std::size_t a = static_cast<std::size_t>(al);
  std::size_t rounded = (size + a - 1) / a * a;
  void* p = std::aligned_alloc(a, rounded ? rounded : a);
  if (!p) throw std::bad_alloc();
  __builtin_memset(p, 0, rounded ? rounded : a);
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return ZeroAlloc(size); }
void* operator new[](std::size_t size) { return ZeroAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return ZeroAllocNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ZeroAllocNoThrow(size); }
void* operator new(std::size_t size, std::align_val_t al) { return ZeroAllocAligned(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return ZeroAllocAligned(size, al); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
