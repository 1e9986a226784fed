// The program's global allocation: every object starts zero-filled. Linked into every executable
// (not into the libraries) so that exactly one definition exists per program.
#include <cstdlib>
#include <new>

namespace {
void* ZeroAlloc(std::size_t size) {
  void* p = std::calloc(size ? size : 1, 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* ZeroAllocNoThrow(std::size_t size) noexcept { return std::calloc(size ? size : 1, 1); }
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
