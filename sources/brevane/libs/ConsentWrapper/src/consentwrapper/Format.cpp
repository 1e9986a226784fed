/*
 * Expands the placeholders of a message in one pass from left to right, while the overload without
 * an argument does no scanning at all.
 */
#include "consentwrapper/Format.h"

#include <cstddef>
#include <string_view>

namespace consentwrapper {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// With the argument "x", "{0}-{1}-{}" gives "x--x": index 0 takes it, index 1 becomes nothing, and
// "{}" still counts as the first placeholder without an index.
std::string Format(const std::string& format, const char* argument) {
  std::string out;
  if (format.empty()) return out;
  const std::string_view value = argument ? std::string_view(argument) : std::string_view();
  out.reserve(128);
  bool unindexedSeen = false;
  const std::size_t n = format.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = format[i];
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out.append("{{");
      i += 2;
      continue;
    }
    // A placeholder: digits, then ":" with an optional x or X, then "}".
    std::size_t j = i + 1;
    bool indexed = false;
    bool indexIsZero = true;
    while (j < n && IsDigit(format[j])) {
      indexed = true;
      // The digits are only compared with '0', never turned into a number, so "{00}" counts as
      // index 0 and a long index cannot overflow.
      if (format[j] != '0') indexIsZero = false;
      ++j;
    }
    if (j < n && format[j] == ':') {
      ++j;
      if (j < n && (format[j] == 'x' || format[j] == 'X')) ++j;
    }
    // For example, "ab{c}" gives "ab", and so does "ab{" with nothing after it.
    if (j >= n || format[j] != '}') return out;  // not a placeholder: the message ends here
    bool takesArgument = false;
    if (indexed) {
      takesArgument = indexIsZero;
    } else if (!unindexedSeen) {
      unindexedSeen = true;
      takesArgument = true;
    }
    if (takesArgument) {
      if (out.size() + value.size() > out.capacity()) out.reserve(out.size() + value.size() + 64);
      out.append(value);
    }
    i = j + 1;
  }
  return out;
}

std::string Format(const std::string& format) { return format; }

}  // namespace consentwrapper
