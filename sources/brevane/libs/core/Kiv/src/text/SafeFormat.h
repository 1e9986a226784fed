#pragma once
// The checked formatter for format strings that come from data: localized texts, downloaded
// texts, formats in JSON files, server messages. Such a text never reaches printf as a format.
//
//   String s = kiv::SafeFormat(table.Lookup("STR_COINS"), 250);     // "You have %d coins"
//   String t = kiv::SafeFormat("%2$s: %1$d", 3, "Lives");           // positional arguments
//
// Accepted conversions: "%%" and
//   %[n$][flags][width][.precision][length]conversion
// flags from "-+ #0", width and precision as digits (at most 64, no '*'), length modifiers
// (hh h l ll j z t L q) accepted and ignored, and the conversions
//   d i u x X o c   an integer argument
//   f F e E g G     a floating-point argument
//   s               a text argument
// Anything else (%n, %p, '*', a missing argument, an argument of the wrong kind) is refused: the
// result is then the format text unchanged and the call reports false, with one log line.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/KivString.h"

namespace kiv {

class FormatArg {
 public:
  enum class Kind : std::uint8_t { kInt, kUInt, kFloat, kText };

  FormatArg(int v) : kind_(Kind::kInt), i_(v) {}                    // NOLINT: implicit by design
  FormatArg(long v) : kind_(Kind::kInt), i_(v) {}                   // NOLINT
  FormatArg(long long v) : kind_(Kind::kInt), i_(v) {}              // NOLINT
  FormatArg(unsigned v) : kind_(Kind::kUInt), u_(v) {}              // NOLINT
  FormatArg(unsigned long v) : kind_(Kind::kUInt), u_(v) {}         // NOLINT
  FormatArg(unsigned long long v) : kind_(Kind::kUInt), u_(v) {}    // NOLINT
  FormatArg(double v) : kind_(Kind::kFloat), f_(v) {}               // NOLINT
  FormatArg(float v) : kind_(Kind::kFloat), f_(v) {}                // NOLINT
  FormatArg(const char* v) : kind_(Kind::kText), s_(v ? v : "") {}  // NOLINT
  FormatArg(std::string_view v) : kind_(Kind::kText), s_(v) {}      // NOLINT
  FormatArg(const std::string& v) : kind_(Kind::kText), s_(v) {}    // NOLINT
  FormatArg(const String& v) : kind_(Kind::kText), s_(v.View()) {}  // NOLINT

  Kind kind() const { return kind_; }
  std::int64_t AsInt() const { return i_; }
  std::uint64_t AsUInt() const { return u_; }
  double AsFloat() const { return f_; }
  std::string_view AsText() const { return s_; }

 private:
  Kind kind_;
  union {
    std::int64_t i_;
    std::uint64_t u_;
    double f_;
  };
  std::string_view s_;
};

// Appends the filled format to out. On a refused format, out receives the format text unchanged
// and the result is false.
bool SafeFormatAppend(std::string& out, std::string_view format, std::span<const FormatArg> args);

// Whether the format would be accepted with arguments of these kinds (no output, no log line).
bool SafeFormatCheck(std::string_view format, std::span<const FormatArg::Kind> kinds);

template <typename... Args>
bool SafeFormatTo(std::string& out, std::string_view format, const Args&... args) {
  out.clear();
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};  // trailing element keeps the array non-empty
  return SafeFormatAppend(out, format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// The filled format as an interned text (the format text itself when it is refused).
template <typename... Args>
String SafeFormat(std::string_view format, const Args&... args) {
  std::string out;
  SafeFormatTo(out, format, args...);
  return String(std::string_view(out));
}

template <typename... Args>
String SafeFormat(const String& format, const Args&... args) {
  return SafeFormat(format.View(), args...);
}

template <typename... Args>
String SafeFormat(const char* format, const Args&... args) {
  return SafeFormat(std::string_view(format ? format : ""), args...);
}

}  // namespace kiv
