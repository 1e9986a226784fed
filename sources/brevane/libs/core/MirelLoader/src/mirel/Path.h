#pragma once
// Paths of the scene database: short lists of interned names, written as text with '/' or '\'
// between the names. Entity references, attachment targets, group members and record addresses are
// paths; what a path finds is decided by the lookup that walks it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/KivString.h"

namespace mirel {
class Path;
}

// The ordered name components of a path. Each component is an interned handle, so two components
// are the same name when their canonical pool entries are the same (ASCII case is ignored).
class StringArray {
 public:
  std::uint32_t Count() const { return static_cast<std::uint32_t>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const kiv::String& operator[](std::uint32_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void Append(const kiv::String& name) { items_.push_back(name); }
  void Reserve(std::uint32_t n) { items_.reserve(n); }
  void Clear() { items_.clear(); }
  bool operator==(const StringArray& other) const = default;

  // A run of the path's components: count 0 means up to the end, a negative count leaves that many
  // components off the end. An empty or out-of-range run gives the empty path. The result's text is
  // null; it is absolute only when it starts at component 0 of an absolute path. start + count must
  // not pass the end.
  static mirel::Path Slice(const mirel::Path& path, std::uint32_t start, std::int32_t count);

 private:
  std::vector<kiv::String> items_;
};

namespace mirel {

class Path {
 public:
  // Replaces the path by the parse of text: `length` bytes (the scan also stops at a zero byte).
  // Every non-empty run between separators ('/' or '\') becomes one interned component; a
  // separator at the start, or after nothing but ASCII white space, makes the path absolute.
  // Nothing is trimmed: white space before the first separator is a component of its own.
  void Parse(const char* text, std::uint32_t length);
  // The components joined by '/', with a leading '/' when absolute (for messages).
  std::string ToText() const;

  StringArray components;
  kiv::String text;  // null in every parsed or sliced path
  bool absolute = false;
};

}  // namespace mirel
