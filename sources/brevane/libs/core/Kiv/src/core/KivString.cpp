/*
 * Interns text so that equal bytes share one pool entry, and a String is a counted pointer to such
 * an entry. Spellings that differ only in case form a family that shares the first spelling's
 * canonical text and count, so the family lives and dies together. Functions that build text
 * gather it in a scratch buffer and intern the result. Lookups and sweeps run under the pool's
 * mutex, while handles change counts atomically outside it. An entry whose count falls to zero
 * stays findable until a later lookup triggers a sweep.
 */
#include "core/KivString.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace kiv {
namespace {

// Counts drops to zero, not entries now dead: one that is revived and dropped again counts twice.
// It only rises, and the pool compares it with sweepMark.
std::atomic<std::int64_t> g_dead_counter{0};
// Stands in for the text of null handles and reset entries; FreeText checks for it because it must
// not be passed to free.
char g_empty_text[1] = {0};

inline std::atomic_ref<std::int64_t> Count(std::int64_t* p) { return std::atomic_ref<std::int64_t>(*p); }
// Folds ASCII letters only, whatever the locale; bytes of 0x80 and above stay as they are.
inline char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Scratch text built on the stack up to N bytes, on the heap beyond.
template <std::size_t N>
class ScratchBuffer {
 public:
  ScratchBuffer() = default;
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;
  ~ScratchBuffer() {
    if (data_ != inline_) std::free(data_);
  }
  // Claims n more bytes, not just room for them, so used() rises at once. A growth can move the
  // block, so data() must be read again afterwards. With 512 bytes of capacity, a need of 600
  // allocates 2048.
  void Grow(std::size_t n) {
    if (used_ + n > capacity_) {
      std::size_t want = std::max(used_ + n, 4 * capacity_);
      char* block = static_cast<char*>(std::calloc(want, 1));
      if (!block) std::abort();
      std::memcpy(block, data_, used_);
      if (data_ != inline_) std::free(data_);
      data_ = block;
      capacity_ = want;
    }
    used_ += n;
  }
  void Put(const char* bytes, std::size_t n) {
    std::size_t at = used_;
    Grow(n);
    if (n) std::memcpy(data_ + at, bytes, n);
  }
  char* data() { return data_; }
  std::size_t used() const { return used_; }
  std::size_t capacity() const { return capacity_; }

 private:
  char inline_[N];
  char* data_ = inline_;
  std::size_t capacity_ = N;
  std::size_t used_ = 0;
};
using FormatBuffer = ScratchBuffer<512>;
using StackBuffer = ScratchBuffer<1024>;

// Takes the length as given, so zero bytes inside the range are kept, unlike Assign, which stops
// at the first one.
String InternRange(const char* begin, std::size_t n) {
  String out;
  StringPool::Instance().Intern(begin, begin + n, out);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pool

struct StringPool::Impl {
  // Each chain links canonical entries only; case variants hang off them through nextVariant.
  StringEntry* buckets[kBuckets] = {};
  struct Block {
    StringEntry entries[kBlockEntries];
    std::uint32_t used;
  };
  // Blocks are allocated one by one and stay in place, so entry pointers held by handles remain
  // valid as the vector grows.
  std::vector<Block*> blocks;
  std::vector<StringEntry*> freeList;
  // The value of g_dead_counter at the last sweep.
  std::int64_t sweepMark = 0;
  std::mutex mutex;

  static void Reset(StringEntry* e) {
    e->length = 0;
    e->hash = 0;
    e->canonicalText = g_empty_text;
    e->ownText = g_empty_text;
    e->nextInBucket = nullptr;
    e->nextVariant = nullptr;
    // A non-null sharedCount marks the entry as in use; Sweep collects those where it is null.
    e->sharedCount = &e->ownCount;
  }

  StringEntry* AllocEntry() {
    if (!freeList.empty()) {
      StringEntry* e = freeList.back();
      freeList.pop_back();
      Reset(e);
      return e;
    }
    if (blocks.empty() || blocks.back()->used == kBlockEntries) {
      // The parentheses matter: they zero used, which has no initializer of its own.
      Block* b = new Block();
      for (auto& e : b->entries) Reset(&e);
      blocks.push_back(b);
    }
    Block* b = blocks.back();
    return &b->entries[b->used++];
  }

  static void SetText(StringEntry* e, const char* bytes, std::uint32_t n) {
    char* text = e->inlineText;
    if (n > kInlineMax) text = static_cast<char*>(std::calloc(n + 1, 1));
    if (n) std::memcpy(text, bytes, n);
    text[n] = 0;
    e->ownText = text;
    e->length = n;
  }

  StringEntry* NewCanonical(std::uint32_t hash, std::uint32_t n, const char* bytes) {
    StringEntry* e = AllocEntry();
    SetText(e, bytes, n);
    e->hash = hash;
    // A canonical entry points at its own text. Variants copy this pointer, so two texts that
    // differ only in case can be matched by comparing pointers.
    e->canonicalText = e->ownText;
    e->sharedCount = &e->ownCount;
    Count(&e->ownCount).store(0);
    return e;
  }

  static void FreeText(StringEntry* e) {
    if (e->ownText && e->ownText != e->inlineText && e->ownText != g_empty_text) std::free(e->ownText);
    e->ownText = nullptr;
    e->canonicalText = nullptr;
    e->sharedCount = nullptr;
  }

  // Frees the families that no handle holds, then rebuilds the free list. The caller must hold the
  // mutex.
  void Sweep() {
    for (std::uint32_t b = 0; b < kBuckets; ++b) {
      StringEntry** link = &buckets[b];
      while (StringEntry* e = *link) {
        // Handles to variants count here too, so zero means that no spelling of the family is
        // held.
        if (Count(&e->ownCount).load() == 0) {
          *link = e->nextInBucket;
          for (StringEntry* v = e->nextVariant; v;) {
            StringEntry* next = v->nextVariant;
            FreeText(v);
            v = next;
          }
          FreeText(e);
        } else {
          // Advances only past a kept entry; after an unlink, *link already names the next one.
          link = &e->nextInBucket;
        }
      }
    }
    // Entries freed by earlier sweeps still have a null sharedCount and are found again below, so
    // keeping the old list would add them twice.
    freeList.clear();
    for (Block* block : blocks)
      for (std::uint32_t i = 0; i < block->used; ++i)
        if (block->entries[i].sharedCount == nullptr) freeList.push_back(&block->entries[i]);
  }

  // Finds the exact spelling, or adds it as a variant or as a new canonical entry. The count is
  // not raised here, so the caller must adopt the result before it unlocks the mutex.
  StringEntry* FindOrInsert(std::uint32_t hash, std::uint32_t n, const char* bytes) {
    const std::int64_t dead = g_dead_counter.load();
    // Sweeping comes before the chain is read, since it can unlink entries from it.
    if (dead >= sweepMark + kSweepEvery) {
      sweepMark = dead;
      Sweep();
    }
    StringEntry** head = &buckets[Bucket(hash)];
    if (!*head) {
      *head = NewCanonical(hash, n, bytes);
      return *head;
    }
    StringEntry* last = nullptr;
    for (StringEntry* e = *head; e; e = e->nextInBucket) {
      last = e;
      if (e->length != n) continue;
      if (std::memcmp(e->ownText, bytes, n) == 0) return e;
      bool foldedEqual = true;
      for (std::uint32_t i = 0; i < n; ++i)
        if (Fold(e->ownText[i]) != Fold(bytes[i])) {
          foldedEqual = false;
          break;
        }
      if (!foldedEqual) continue;
      // A case variant of e.
      StringEntry* tail = e;
      for (StringEntry* v = e->nextVariant; v; v = v->nextVariant) {
        if (std::memcmp(v->ownText, bytes, n) == 0) return v;
        tail = v;
      }
      // If "Menu" came first, "MENU" gets its own entry and text, but its canonical text is "Menu"
      // and its handles count on that entry.
      StringEntry* v = AllocEntry();
      SetText(v, bytes, n);
      v->hash = e->hash;
      v->canonicalText = e->ownText;
      v->sharedCount = &e->ownCount;
      tail->nextVariant = v;
      return v;
    }
    StringEntry* e = NewCanonical(hash, n, bytes);
    last->nextInBucket = e;
    return e;
  }
};

StringPool::StringPool() : impl_(new Impl()) {}

StringPool& StringPool::Instance() {
  // Deliberately never destroyed: handles held by static objects may be released after main.
  static StringPool* pool = new StringPool();
  return *pool;
}

// Spellings that differ only in case must hash alike, or they would land in different buckets and
// never meet as variants. Setting bit 0x20 does this: 'A' (0x41) becomes 0x61, the same as 'a'. It
// also merges pairs such as '[' and '{', which the lookup's text comparison tells apart.
std::uint32_t StringPool::Hash(const char* bytes, std::size_t n) {
  const std::uint32_t m = 0x5BD1E995u;
  std::uint32_t h = 0xFF4F5u ^ static_cast<std::uint32_t>(n);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  while (n >= 4) {
    // Built byte by byte, so the hash depends on neither alignment nor the machine's byte order.
    std::uint32_t k =
        (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24) |
        0x20202020u;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h = (h * m) ^ k;
    p += 4;
    n -= 4;
  }
  switch (n) {
    case 3:
      h ^= std::uint32_t(p[2] | 0x20) << 16;
      [[fallthrough]];
    case 2:
      h ^= std::uint32_t(p[1] | 0x20) << 8;
      [[fallthrough]];
    case 1:
      h ^= std::uint32_t(p[0] | 0x20);
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

void StringPool::Intern(const char* begin, const char* end, String& out) {
  const auto n = static_cast<std::uint32_t>(end - begin);
  // Hashing needs no pool state and stays outside the lock.
  const std::uint32_t hash = Hash(begin, n);
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Adopting under the lock raises the count before another thread's sweep could free the entry.
  out.Adopt(impl_->FindOrInsert(hash, n, begin));
}

std::size_t StringPool::FreeListSize() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->freeList.size();
}

// ---------------------------------------------------------------------------------------------
// Handle

String::String(std::string_view text) {
  // An empty view leaves the handle null.
  if (!text.empty()) StringPool::Instance().Intern(text.data(), text.data() + text.size(), *this);
}

String::String(const String& other) noexcept : entry_(other.entry_) { Retain(); }

String& String::operator=(const String& other) noexcept {
  other.Retain();
  Release();
  entry_ = other.entry_;
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    // The other handle's count passes over unchanged; only the entry held before is released.
    Release();
    entry_ = other.entry_;
    other.entry_ = nullptr;
  }
  return *this;
}

void String::Retain() const {
  if (entry_ && entry_->sharedCount) Count(entry_->sharedCount).fetch_add(1);
}

void String::Release() {
  if (entry_ && entry_->sharedCount) {
    // A previous value of 1 means this was the last handle. Nothing is freed here; the drop is
    // only recorded for the pool's next sweep check.
    if (Count(entry_->sharedCount).fetch_sub(1) == 1) g_dead_counter.fetch_add(1);
  }
  entry_ = nullptr;
}

void String::Adopt(StringEntry* entry) {
  // Counted before the release, so adopting the entry already held does not drop its count to zero
  // on the way.
  if (entry && entry->sharedCount) Count(entry->sharedCount).fetch_add(1);
  Release();
  entry_ = entry;
}

void String::Assign(const char* text) {
  if (!text || !*text) {
    Release();
    return;
  }
  // The old entry is released only after the new text is interned, so text may point into this
  // string.
  StringPool::Instance().Intern(text, text + std::strlen(text), *this);
}

std::uint32_t String::Length() const { return entry_ ? entry_->length : 0; }
const char* String::CStr() const { return entry_ ? entry_->ownText : g_empty_text; }

int String::Compare(const String& a, const String& b) {
  // Covers strings that differ only in case without reading their text.
  if (a.Canonical() == b.Canonical()) return 0;
  const char* x = a.CStr();
  const char* y = b.CStr();
  for (;; ++x, ++y) {
    // As signed values, bytes of 0x80 and above sort before ASCII: 0xC3 is -61 and comes before
    // 'a' (97).
    const signed char cx = static_cast<signed char>(Fold(*x));
    const signed char cy = static_cast<signed char>(Fold(*y));
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 0) return 0;
  }
}

String String::Format(const char* format, ...) {
  FormatBuffer buffer;
  std::size_t size = 512;
  buffer.Grow(size);
  for (;;) {
    // Each attempt restarts the arguments, because vsnprintf consumes them.
    va_list args;
    va_start(args, format);
    const int produced = std::vsnprintf(buffer.data(), size - 1, format, args);
    va_end(args);
    // With size 512, vsnprintf may write 511 bytes, so up to 510 characters fit; a longer result
    // is tried again at double the size.
    if (produced >= 0 && static_cast<std::size_t>(produced) + 1 < size) {
      String out;
      out.Assign(buffer.data());
      return out;
    }
    // The last attempt uses 65536 bytes. Text beyond 65534 characters, or a format that keeps
    // failing, gives a null string.
    if (size > 65535) return String();
    buffer.Grow(size);
    size *= 2;
  }
}

void String::Append(const String& other) {
  if (other.Length() == 0) return;
  if (Length() == 0) {
    *this = other;
    return;
  }
  // Both texts are copied before the handle changes, so appending a string to itself works.
  StackBuffer b;
  b.Put(CStr(), Length());
  b.Put(other.CStr(), other.Length());
  *this = InternRange(b.data(), b.used());
}

void String::AppendCStr(const char* text) {
  if (!text || !*text) return;
  if (!entry_) {
    Assign(text);
    return;
  }
  StackBuffer b;
  b.Put(CStr(), Length());
  b.Put(text, std::strlen(text));
  *this = InternRange(b.data(), b.used());
}

void String::AppendChar(char c) {
  if (!entry_) {
    const char one[2] = {c, 0};
    Assign(one);
    return;
  }
  StackBuffer b;
  b.Put(CStr(), Length());
  b.Put(&c, 1);
  *this = InternRange(b.data(), b.used());
}

String String::PrependCStr(const char* prefix, const String& s) {
  if (!prefix || !*prefix) return s;
  if (s.IsNull()) return String(prefix);
  StackBuffer b;
  b.Put(prefix, std::strlen(prefix));
  b.Put(s.CStr(), s.Length());
  // Adds the terminator that Assign needs to find the end.
  b.Put("", 1);
  String out;
  out.Assign(b.data());  // the result ends at the first zero byte
  return out;
}

namespace {
bool InSet(char c, const char* set, std::size_t n) {
  const char fc = Fold(c);
  for (std::size_t i = 0; i < n; ++i)
    if (Fold(set[i]) == fc) return true;
  return false;
}
}  // namespace

int String::FindFirstOf(const String& set, int start) const {
  // A null set answers start itself, without checking it against the length.
  if (set.IsNull()) return start;
  if (!entry_ || start < 0 || static_cast<std::uint32_t>(start) >= Length()) return -1;
  for (std::uint32_t i = start; i < Length(); ++i)
    if (InSet(CStr()[i], set.CStr(), set.Length())) return static_cast<int>(i);
  return -1;
}

int String::FindFirstNotOf(const String& set, int start) const {
  if (set.Length() == 0) return start;
  if (!entry_ || start < 0 || static_cast<std::uint32_t>(start) >= Length()) return -1;
  for (std::uint32_t i = start; i < Length(); ++i)
    if (!InSet(CStr()[i], set.CStr(), set.Length())) return static_cast<int>(i);
  return -1;
}

int String::FindLastOf(const char* set, int start) const {
  if (!set || !*set) return start;
  const int len = static_cast<int>(Length());
  // A start past the end finds nothing instead of being moved back, while a negative one means the
  // last character.
  if (start >= len) return -1;
  if (start < 0) start = len - 1;
  const std::size_t n = std::strlen(set);
  for (int i = start; i >= 0; --i)
    if (InSet(CStr()[i], set, n)) return i;
  return -1;
}

String String::ToLower() const {
  if (!entry_) return String();
  StackBuffer b;
  b.Put(CStr(), Length());
  for (std::size_t i = 0; i < b.used(); ++i) b.data()[i] = Fold(b.data()[i]);
  // The result joins this string's family as a case variant, so Compare still calls the two equal.
  return InternRange(b.data(), b.used());
}

String String::ToUpper() const {
  if (!entry_) return String();
  StackBuffer b;
  b.Put(CStr(), Length());
  for (std::size_t i = 0; i < b.used(); ++i) {
    char& c = b.data()[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return InternRange(b.data(), b.used());
}

bool StringEqualsNoCase(const String& s, const char* text) {
  // Null text matches only a null handle, whereas a null handle also matches "".
  if (!text) return s.IsNull();
  if (s.IsNull()) return *text == 0;
  const std::size_t n = std::strlen(text);
  if (n != s.Length()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Fold(s.CStr()[i]) != Fold(text[i])) return false;
  return true;
}

bool TextEqualsNoCase(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (; *a && *b; ++a, ++b) {
    if (Fold(*a) != Fold(*b)) return false;
  }
  // One text has ended here, so the bytes are equal only if both have.
  return *a == *b;
}

std::int32_t IndexOfNoCase(std::span<const char* const> names, const char* text) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (TextEqualsNoCase(names[i], text)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

int FindNoCase(const String& s, const char* text, int start) {
  // Empty text is found at 0, whatever start is and even in a null string.
  if (!text || !*text) return 0;
  if (s.IsNull() || start < 0 || static_cast<std::uint32_t>(start) >= s.Length()) return -1;
  const char* hay = s.CStr();
  const std::size_t n = std::strlen(text);
  for (int i = start; hay[i]; ++i) {
    std::size_t k = 0;
    while (k < n && hay[i + k] && Fold(hay[i + k]) == Fold(text[k])) ++k;
    if (k == n) return i;
  }
  return -1;
}

std::vector<String> StringSplit(const String& s, char delimiter) {
  std::vector<String> pieces;
  const char* p = s.CStr();
  const std::uint32_t n = s.Length();
  std::uint32_t begin = 0;
  for (std::uint32_t i = 0; i <= n; ++i) {
    // The end of the text acts as a last delimiter. Empty pieces are dropped, so "a,,b," split at
    // ',' gives "a" and "b".
    if (i == n || p[i] == delimiter) {
      if (i > begin) {
        StackBuffer b;
        b.Put(p + begin, i - begin);
        pieces.push_back(InternRange(b.data(), b.used()));
      }
      begin = i + 1;
    }
  }
  return pieces;
}

String StringSubstr(const String& s, int start, int length) {
  // A negative length means up to the end: "level12" from 5 gives 7 - 5 = 2 characters, "12". A
  // start at or past the end then gives a null string.
  if (length < 0) length = static_cast<int>(s.Length()) - start;
  if (length <= 0) return String();
  StackBuffer b;
  b.Put(s.CStr() + start, static_cast<std::size_t>(length));
  return InternRange(b.data(), b.used());
}

}  // namespace kiv
