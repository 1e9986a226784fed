#pragma once
// The audio engine's memory: every allocation names its call site (source file tag, function,
// line) and goes through hooks that the embedding program supplies. Nothing in the engine relies
// on the memory being zero-filled; callers initialise what they use.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <memory>
#include <type_traits>
#include <utility>

namespace pell {

struct PellMemoryHooks {
  // A block of `size` bytes for an engine object or buffer, or null.
  void* (*allocCategory)(std::size_t size, std::uint32_t category, const char* file, const char* function,
                         int line) = nullptr;
  // A block for the C parts of the decoders, or null.
  void* (*alloc)(std::size_t size, const char* file, const char* function, int line) = nullptr;
  // Releases a block of either kind; null is ignored.
  void (*free)(void* block) = nullptr;
};

// Installs the hooks (hooks left null keep the default heap behaviour). Done by the embedding
// program before the engine starts, or by a test around what it checks.
void PellSetMemoryHooks(const PellMemoryHooks& hooks);
PellMemoryHooks PellGetMemoryHooks();

void* PellAlloc(std::size_t size, std::uint32_t category, const char* file, const char* function, int line);
void* PellAllocUncategorized(std::size_t size, const char* file, const char* function, int line);
void PellFree(void* block);

// A hint for a large block that is about to be written whole (a restored sound image): the system
// may back the whole 2 MB pages inside it with huge pages, so that filling it takes a page fault
// per 2 MB instead of per 4 KB. Contents, size and ownership stay as they are; a small block, a
// null one or a system without huge pages is left alone.
void PellAdviseWholeWrite(void* block, std::size_t size);

// Where an allocation comes from: the engine's source-file tag and function name, and the line.
struct PellSite {
  const char* file;
  const char* function;
  int line;
};
#define PELL_SITE(file, function) (::pell::PellSite{file, function, __LINE__})

// Base of every polymorphic engine object: deleting one through any base pointer hands the whole
// block back to PellFree, and a plain `new` of it does not compile (objects are made by PellNew).
class PellAllocated {
 public:
  static void* operator new(std::size_t) = delete;
  static void* operator new[](std::size_t) = delete;
  static void operator delete(void* block) noexcept { PellFree(block); }
  static void operator delete(void*, void*) noexcept {}
};

// Constructs a T in a block from PellAlloc (category 0); null when the block cannot be had.
template <class T, class... Args>
T* PellNew(const PellSite& site, Args&&... args) {
  void* block = PellAlloc(sizeof(T), 0, site.file, site.function, site.line);
  if (!block) return nullptr;
  return ::new (block) T(std::forward<Args>(args)...);
}

// Destroys an object made by PellNew and frees its block; null is ignored.
template <class T>
void PellDelete(T* object) {
  if (!object) return;
  if constexpr (std::is_polymorphic_v<T>) {
    static_assert(std::is_base_of_v<PellAllocated, T>, "polymorphic engine objects derive from PellAllocated");
    delete object;  // the virtual destructor frees the complete object through PellAllocated
  } else {
    object->~T();
    PellFree(object);
  }
}

struct PellDeleter {
  template <class T>
  void operator()(T* object) const {
    PellDelete(object);
  }
};
template <class T>
using PellUnique = std::unique_ptr<T, PellDeleter>;

template <class T, class... Args>
PellUnique<T> PellMakeUnique(const PellSite& site, Args&&... args) {
  return PellUnique<T>(PellNew<T>(site, std::forward<Args>(args)...));
}

// Growable array for the engine's container storage (site pell_memory, "internal_new"). Growth
// reports failure instead of throwing; elements must be movable without throwing.
template <class T>
class PellArray {
  static_assert(std::is_nothrow_move_constructible_v<T>);

 public:
  PellArray() = default;
  PellArray(const PellArray&) = delete;
  PellArray& operator=(const PellArray&) = delete;
  PellArray(PellArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PellArray& operator=(PellArray&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  ~PellArray() { Release(); }

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& Back() { return data_[size_ - 1]; }

  bool Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return true;
    if (capacity > SIZE_MAX / sizeof(T)) return false;
    T* fresh = static_cast<T*>(PellAlloc(capacity * sizeof(T), 0, "pell_memory", "internal_new", __LINE__));
    if (!fresh) return false;
    for (std::size_t i = 0; i < size_; ++i) {
      ::new (fresh + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    PellFree(data_);
    data_ = fresh;
    capacity_ = capacity;
    return true;
  }
  // False (and nothing changes) when the storage cannot grow.
  bool PushBack(T value) {
    if (size_ == capacity_ && !Reserve(capacity_ ? capacity_ * 2 : 4)) return false;
    ::new (data_ + size_) T(std::move(value));
    ++size_;
    return true;
  }
  void PopBack() { data_[--size_].~T(); }
  // Appends n copies of plain values in one step; false (and nothing changes) when the storage
  // cannot grow.
  bool Append(const T* items, std::size_t n) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (n > SIZE_MAX / sizeof(T) - size_) return false;
    if (size_ + n > capacity_) {
      std::size_t capacity = capacity_ ? capacity_ : 4;
      while (capacity < size_ + n) capacity = capacity > SIZE_MAX / sizeof(T) / 2 ? size_ + n : capacity * 2;
      if (!Reserve(capacity)) return false;
    }
    if (n) std::memcpy(static_cast<void*>(data_ + size_), items, n * sizeof(T));
    size_ += n;
    return true;
  }
  void Erase(std::size_t index) {
    for (std::size_t i = index; i + 1 < size_; ++i) data_[i] = std::move(data_[i + 1]);
    PopBack();
  }
  // Keeps the first n elements.
  void Truncate(std::size_t n) {
    while (size_ > n) PopBack();
  }
  void Clear() { Truncate(0); }

 private:
  void Release() {
    Clear();
    PellFree(data_);
    data_ = nullptr;
    capacity_ = 0;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// An owned, NUL-terminated text in engine memory. Empty texts own nothing and read as "".
class PellText {
 public:
  PellText() = default;
  PellText(const PellText&) = delete;
  PellText& operator=(const PellText&) = delete;
  PellText(PellText&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), length_(std::exchange(other.length_, 0)) {}
  PellText& operator=(PellText&& other) noexcept {
    if (this != &other) {
      PellFree(data_);
      data_ = std::exchange(other.data_, nullptr);
      length_ = std::exchange(other.length_, 0);
    }
    return *this;
  }
  ~PellText() { PellFree(data_); }

  // Replaces the text with `length` bytes of `text` (null with length 0 empties it); false, with
  // the text unchanged, when the memory cannot be had.
  bool Assign(const char* text, std::size_t length);
  bool Assign(const char* text);
  // Replaces the text with a followed by b.
  bool AssignConcat(const char* a, std::size_t aLength, const char* b, std::size_t bLength);

  const char* CStr() const { return data_ ? data_ : ""; }
  char* MutableData() { return data_; }
  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }

 private:
  char* data_ = nullptr;
  std::size_t length_ = 0;
};

// ASCII case-insensitive equality of two NUL-terminated texts (null reads as "").
bool PellEqualsIgnoreCase(const char* a, const char* b);

}  // namespace pell
