/*
 * Splits path text into interned components, joins components back into text and cuts runs out of
 * a path. Slice copies the existing name handles, so a part of a path is never parsed again.
 */
#include "mirel/Path.h"

namespace mirel {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// ASCII white space only; bytes of 0x80 and above never count.
bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

void Path::Parse(const char* bytes, std::uint32_t length) {
  components.Clear();
  text = kiv::String();
  absolute = false;
  if (!bytes || length == 0 || bytes[0] == 0) return;

  std::uint32_t end = 0;
  std::uint32_t separators = 0;
  // Counting the separators first bounds the number of components, so one reservation is enough.
  for (; end < length && bytes[end] != 0; ++end) separators += IsSeparator(bytes[end]) ? 1 : 0;
  components.Reserve(separators + 1);

  bool onlySpace = true;
  std::uint32_t runStart = 0;
  kiv::StringPool& pool = kiv::StringPool::Instance();
  // The pass at i == end closes the last run, which has no separator after it. "/a//b" gives a and
  // b, as empty runs are skipped.
  for (std::uint32_t i = 0; i <= end; ++i) {
    if (i < end && !IsSeparator(bytes[i])) {
      if (!IsAsciiSpace(bytes[i])) onlySpace = false;
      continue;
    }
    if (i < end && onlySpace) absolute = true;
    if (i > runStart) {
      kiv::String name;
      pool.Intern(bytes + runStart, bytes + i, name);
      components.Append(name);
    }
    runStart = i + 1;
    // Cleared at the first separator, so no later one can make the path absolute.
    onlySpace = false;
  }
}

std::string Path::ToText() const {
  std::string out;
  for (std::uint32_t i = 0; i < components.Count(); ++i) {
    if (i > 0 || absolute) out += '/';
    out.append(components[i].CStr(), components[i].Length());
  }
  return out;
}

}  // namespace mirel

mirel::Path StringArray::Slice(const mirel::Path& path, std::uint32_t start, std::int32_t count) {
  const std::int64_t n = path.components.Count();
  std::int64_t c = count;
  if (c == 0) c = n - start;
  // With n = 4, start = 1 and count = -1 this gives 2: components 1 and 2.
  if (c < 0) c = c + n - start;
  mirel::Path result;
  if (c <= 0 || start >= n) return result;
  if (start + c > n) c = n - start;  // the caller's promise, kept even when broken
  result.components.Reserve(static_cast<std::uint32_t>(c));
  for (std::int64_t i = start; i < start + c; ++i)
    result.components.Append(path.components[static_cast<std::uint32_t>(i)]);
  result.absolute = start == 0 && path.absolute;
  return result;
}
