#pragma once
// kiv::String: the name type of the whole system. A one-pointer handle to an entry of the
// process-wide pool; texts that differ only in ASCII letter case share one canonical entry and
// compare equal, while each handle keeps its own spelling.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace kiv {

struct StringEntry;

class String {
 public:
  String() = default;
  String(const char* text) { Assign(text); }  // NOLINT: names are built from literals everywhere
  String(std::string_view text);
  String(const String& other) noexcept;
  String(String&& other) noexcept : entry_(other.entry_) { other.entry_ = nullptr; }
  String& operator=(const String& other) noexcept;
  String& operator=(String&& other) noexcept;
  ~String() { Release(); }

  // null or "" gives the null handle.
  void Assign(const char* text);
  static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

  std::uint32_t Length() const;
  const char* CStr() const;
  // The pool's hash of the case-folded text (inline: unordered containers call it on every step).
  std::uint32_t GetHash() const;
  bool IsEmpty() const { return Length() == 0; }
  bool IsNull() const { return entry_ == nullptr; }
  std::string_view View() const { return {CStr(), Length()}; }

  bool operator==(const String& other) const { return entry_ == other.entry_ || Canonical() == other.Canonical(); }
  bool operator!=(const String& other) const { return !(*this == other); }
  // Ordering for ordered maps: case-folded byte order; equal canonical entries are equal.
  bool operator<(const String& other) const { return Compare(*this, other) < 0; }
  static int Compare(const String& a, const String& b);

  void Append(const String& other);
  void AppendCStr(const char* text);
  void AppendChar(char c);
  static String PrependCStr(const char* prefix, const String& s);

  int FindFirstOf(const String& set, int start = 0) const;
  int FindFirstNotOf(const String& set, int start = 0) const;
  int FindLastOf(const char* set, int start = -1) const;

  String ToLower() const;
  String ToUpper() const;

  void Retain() const;
  void Release();

  // Pool internals.
  const StringEntry* Entry() const { return entry_; }
  void Adopt(StringEntry* entry);  // takes a new reference on entry, releases the old one

 private:
  const char* Canonical() const;
  StringEntry* entry_ = nullptr;
};

// Byte comparison ignoring ASCII case. A null text matches only the null handle; the null handle
// matches only "".
bool StringEqualsNoCase(const String& s, const char* text);
// First occurrence of text at or after start, ignoring case; 0 for a null or empty text; -1 when
// absent or when start is out of range.
int FindNoCase(const String& s, const char* text, int start = 0);
// Byte comparison of two texts ignoring ASCII case; a null text reads as "".
bool TextEqualsNoCase(const char* a, const char* b);
// The index of the first name equal to text ignoring ASCII case (a table of a data format's
// enumeration names); -1 when none is.
std::int32_t IndexOfNoCase(std::span<const char* const> names, const char* text);
// Non-empty pieces between delimiter bytes.
std::vector<String> StringSplit(const String& s, char delimiter);
// Bytes [start, start + length); length -1 means to the end; an empty result is null.
String StringSubstr(const String& s, int start, int length = -1);

struct StringEntry {
  std::uint32_t length;
  std::uint32_t hash;
  const char* canonicalText;
  char* ownText;
  StringEntry* nextInBucket;
  StringEntry* nextVariant;
  std::int64_t ownCount;  // accessed atomically
  std::int64_t* sharedCount;
  char inlineText[32];
};

inline std::uint32_t String::GetHash() const { return entry_ ? entry_->hash : 0; }
inline const char* String::Canonical() const { return entry_ ? entry_->canonicalText : nullptr; }

class StringPool {
 public:
  static constexpr std::uint32_t kBuckets = 65536;
  static constexpr std::uint32_t kBlockEntries = 64;
  static constexpr std::uint32_t kInlineMax = 30;
  static constexpr std::int64_t kSweepEvery = 1000;

  // The process-wide pool; never destroyed, so handles in static objects stay valid at exit.
  static StringPool& Instance();

  // Interns [begin, end) into out. Any bytes are kept; an empty range gives a zero-length entry.
  void Intern(const char* begin, const char* end, String& out);
  static std::uint32_t Hash(const char* bytes, std::size_t n);
  static std::uint32_t Bucket(std::uint32_t hash) { return (hash & 0xFFFF) ^ (hash >> 16); }

  // Statistics for tests and tools.
  std::size_t FreeListSize();

  StringPool();
  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace kiv

template <>
struct std::hash<kiv::String> {
  std::size_t operator()(const kiv::String& s) const noexcept { return s.GetHash(); }
};
