/*
 * Forwards PellAlloc, PellAllocUncategorized and PellFree to three replaceable hooks, which start
 * out as wrappers of malloc and free. Each call loads its hook anew, so a swap counts from the
 * next call on. A block goes to whichever free hook is installed when it is released, so that hook
 * must accept blocks handed out before the swap. PellText builds on these calls, and both Assign
 * forms end in AssignConcat.
 */
#include "pell_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pell {
namespace {

void* HeapAllocCategory(std::size_t size, std::uint32_t, const char*, const char*, int) {
  // A zero size becomes one byte because malloc(0) may return null, which callers would take for a
  // failure.
  return std::malloc(size ? size : 1);
}
void* HeapAlloc(std::size_t size, const char*, const char*, int) { return std::malloc(size ? size : 1); }
void HeapFree(void* block) { std::free(block); }

// Atomic so that a hook installed before the engine's threads start is seen by them, and a test
// that swaps hooks while no engine thread runs stays clean under ThreadSanitizer.
std::atomic<decltype(PellMemoryHooks::allocCategory)> g_alloc_category{HeapAllocCategory};
std::atomic<decltype(PellMemoryHooks::alloc)> g_alloc{HeapAlloc};
std::atomic<decltype(PellMemoryHooks::free)> g_free{HeapFree};

char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void PellSetMemoryHooks(const PellMemoryHooks& hooks) {
  g_alloc_category.store(hooks.allocCategory ? hooks.allocCategory : HeapAllocCategory);
  g_alloc.store(hooks.alloc ? hooks.alloc : HeapAlloc);
  g_free.store(hooks.free ? hooks.free : HeapFree);
}

PellMemoryHooks PellGetMemoryHooks() {
  PellMemoryHooks hooks;
  hooks.allocCategory = g_alloc_category.load();
  hooks.alloc = g_alloc.load();
  hooks.free = g_free.load();
  return hooks;
}

void* PellAlloc(std::size_t size, std::uint32_t category, const char* file, const char* function, int line) {
  return g_alloc_category.load()(size, category, file, function, line);
}

void* PellAllocUncategorized(std::size_t size, const char* file, const char* function, int line) {
  return g_alloc.load()(size, file, function, line);
}

void PellFree(void* block) {
  if (block) g_free.load()(block);
}

void PellAdviseWholeWrite(void* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (!block) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  if (size > UINTPTR_MAX - start) return;
  // Rounds the start up and the end down to 2 MB. A 4 MB block at address 3 MB gives first = 4 MB
  // and last = 6 MB, one page; a 1 MB block there gives 4 MB for both, and nothing is advised.
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
  // Only pages wholly inside the block; the answer does not matter (a hint).
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

bool PellText::Assign(const char* text, std::size_t length) { return AssignConcat(text, length, nullptr, 0); }

bool PellText::Assign(const char* text) { return Assign(text, text ? std::strlen(text) : 0); }

bool PellText::AssignConcat(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
  const std::size_t length = aLength + bLength;
  if (length == 0) {
    PellFree(data_);
    data_ = nullptr;
    length_ = 0;
    return true;
  }
  char* fresh = static_cast<char*>(PellAlloc(length + 1, 0, "pell_memory", "internal_new", __LINE__));
  if (!fresh) return false;
  if (aLength) std::memcpy(fresh, a, aLength);
  if (bLength) std::memcpy(fresh + aLength, b, bLength);
  fresh[length] = '\0';
  // The old block goes only after both copies, so a and b may point into the current text.
  PellFree(data_);
  data_ = fresh;
  length_ = length;
  return true;
}

bool PellEqualsIgnoreCase(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    // Comparing before testing for the end also settles unequal lengths: the shorter text's NUL
    // differs from the other's character.
    if (ToLowerAscii(*a) != ToLowerAscii(*b)) return false;
    if (!*a) return true;
  }
}

}  // namespace pell
