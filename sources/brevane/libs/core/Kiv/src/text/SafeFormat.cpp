/*
 * Fills printf-like format strings that come from data without using them as printf formats. Walk
 * scans the text, ParseSpec turns each conversion into a Spec, the argument's kind is checked, and
 * Emit writes the value through a small format rebuilt from the Spec. Checking and writing share
 * Walk: SafeFormatCheck passes no output, while SafeFormatAppend passes its string and undoes
 * partial output when Walk fails halfway. Nothing is kept between calls.
 */
#include "text/SafeFormat.h"

#include <algorithm>
#include <cstdio>

#include "core/Log.h"

namespace kiv {
namespace {

constexpr int kMaxWidth = 64;
constexpr int kMaxPosition = 99;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to a few digits; false when the number exceeds `limit`.
bool ReadNumber(std::string_view f, std::size_t& i, int limit, int& value) {
  // No digits at all still succeeds with 0, so "%.f" means precision 0, as in C. The limit is
  // tested after each digit, so the int cannot overflow: with 64, "640" fails at its third digit.
  value = 0;
  while (i < f.size() && IsDigit(f[i])) {
    value = value * 10 + (f[i] - '0');
    if (value > limit) return false;
    ++i;
  }
  return true;
}

FormatArg::Kind KindOf(char conversion) {
  switch (conversion) {
    case 's':
      return FormatArg::Kind::kText;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      return FormatArg::Kind::kFloat;
    default:
      return FormatArg::Kind::kInt;
  }
}

struct Spec {
  char flags[6] = {};
  int flagCount = 0;
  int width = -1;
  int precision = -1;
  char conversion = 0;
  int position = -1;  // 0-based, or -1 for the next argument
};

// Parses one conversion after its '%'. Returns false for anything outside the accepted set.
bool ParseSpec(std::string_view f, std::size_t& i, Spec& spec) {
  // Positional "n$".
  std::size_t j = i;
  // A number here may be a position or a width, so it is read through j, and i moves only once '$'
  // is found. "%2$s" gives position 1, while "%12d" leaves i on the 1 and the digits are read
  // again as the width.
  int number = 0;
  if (j < f.size() && IsDigit(f[j]) && f[j] != '0') {
    if (!ReadNumber(f, j, kMaxPosition, number)) return false;
    if (j < f.size() && f[j] == '$') {
      spec.position = number - 1;
      i = j + 1;
    }
  }
  while (i < f.size()) {
    const char c = f[i];
    if (c != '-' && c != '+' && c != ' ' && c != '#' && c != '0') break;
    // Flags past the fifth are skipped, which keeps the format built in Emit short.
    if (spec.flagCount < 5) spec.flags[spec.flagCount++] = c;
    ++i;
  }
  if (i < f.size() && IsDigit(f[i])) {
    if (!ReadNumber(f, i, kMaxWidth, spec.width)) return false;
  }
  if (i < f.size() && f[i] == '.') {
    ++i;
    if (!ReadNumber(f, i, kMaxWidth, spec.precision)) return false;
  }
  // Length modifiers do not matter: every argument is passed at its full width.
  while (i < f.size() &&
         (f[i] == 'h' || f[i] == 'l' || f[i] == 'j' || f[i] == 'z' || f[i] == 't' || f[i] == 'L' || f[i] == 'q')) {
    ++i;
  }
  if (i >= f.size()) return false;
  spec.conversion = f[i++];
  switch (spec.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c':
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 's':
      return true;
    default:
      return false;
  }
}

bool KindMatches(FormatArg::Kind want, FormatArg::Kind have) {
  if (want == FormatArg::Kind::kInt) return have == FormatArg::Kind::kInt || have == FormatArg::Kind::kUInt;
  return want == have;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void Emit(std::string& out, const Spec& spec, const FormatArg& arg) {
  // Text is padded and cut by hand, since a string_view need not end in a null and may exceed the
  // buffer below. Width and precision count bytes: "%5.2s" with "abc" gives three spaces and "ab".
  if (spec.conversion == 's') {
    std::string_view text = arg.AsText();
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
      text = text.substr(0, spec.precision);
    bool left = false;
    for (int k = 0; k < spec.flagCount; ++k) left |= spec.flags[k] == '-';
    const std::size_t pad =
        spec.width > 0 && text.size() < static_cast<std::size_t>(spec.width) ? spec.width - text.size() : 0;
    if (!left) out.append(pad, ' ');
    out.append(text);
    if (left) out.append(pad, ' ');
    return;
  }

  // A printf format of exactly one conversion, built here from checked parts.
  char fmt[32];
  // The longest format is '%', five flags, two width digits, '.' and two precision digits, "ll",
  // the letter and the final null: 15 of the 32 bytes.
  int n = 0;
  fmt[n++] = '%';
  // Only the flags the C library defines for this conversion are passed on.
  const char c = spec.conversion;
  const bool isFloat = KindOf(c) == FormatArg::Kind::kFloat;
  const bool isSigned = isFloat || c == 'd' || c == 'i';
  const bool takesAlternate = isFloat || c == 'o' || c == 'x' || c == 'X';
  for (int k = 0; k < spec.flagCount; ++k) {
    const char flag = spec.flags[k];
    if ((flag == '+' || flag == ' ') && !isSigned) continue;
    if (flag == '#' && !takesAlternate) continue;
    if (flag == '0' && c == 'c') continue;
    fmt[n++] = flag;
  }
  if (spec.width >= 0) n += std::snprintf(fmt + n, sizeof fmt - n, "%d", spec.width);
  if (spec.precision >= 0) n += std::snprintf(fmt + n, sizeof fmt - n, ".%d", spec.precision);

  // The longest result is a "%f" near the largest double: a sign, 309 digits, a point and 64
  // decimals make 375 characters.
  char buffer[512];
  int produced = 0;
  if (isFloat) {
    fmt[n++] = c;
    fmt[n] = 0;
    produced = std::snprintf(buffer, sizeof buffer, fmt, arg.AsFloat());
  } else if (c == 'c') {
    fmt[n++] = 'c';
    fmt[n] = 0;
    const int ch = static_cast<unsigned char>(arg.kind() == FormatArg::Kind::kInt ? arg.AsInt() : arg.AsUInt());
    produced = std::snprintf(buffer, sizeof buffer, fmt, ch);
  } else {
    fmt[n++] = 'l';
    fmt[n++] = 'l';
    const bool isSignedConversion = c == 'd' || c == 'i';
    if (isSignedConversion && arg.kind() == FormatArg::Kind::kInt) {
      fmt[n++] = 'd';
      fmt[n] = 0;
      produced = std::snprintf(buffer, sizeof buffer, fmt, static_cast<long long>(arg.AsInt()));
    } else {
      // An unsigned argument under 'd' prints as unsigned, so 18446744073709551615 does not turn
      // into -1. A negative int under 'x' has been widened to 64 bits: -1 gives sixteen f digits.
      fmt[n++] = isSignedConversion ? 'u' : c;
      fmt[n] = 0;
      const auto u = arg.kind() == FormatArg::Kind::kInt ? static_cast<std::uint64_t>(arg.AsInt()) : arg.AsUInt();
      produced = std::snprintf(buffer, sizeof buffer, fmt, static_cast<unsigned long long>(u));
    }
  }
  // snprintf returns the length it wanted, not what it stored, hence the cap; a negative result
  // means an error and adds nothing.
  if (produced > 0) out.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(produced), sizeof buffer - 1));
}
#pragma GCC diagnostic pop

// Walks the format; with `out` set, writes the result. `kind_at` gives the kind of argument i.
template <typename KindAt, typename ArgAt>
bool Walk(std::string_view f, std::size_t argCount, KindAt kindAt, ArgAt argAt, std::string* out) {
  std::size_t i = 0;
  // Only conversions without a position advance next: in "%2$s %d" the second one still takes
  // argument 0.
  std::size_t next = 0;
  while (i < f.size()) {
    const std::size_t percent = f.find('%', i);
    const std::size_t literalEnd = percent == std::string_view::npos ? f.size() : percent;
    if (out) out->append(f.substr(i, literalEnd - i));
    if (percent == std::string_view::npos) break;
    i = percent + 1;
    if (i < f.size() && f[i] == '%') {
      if (out) out->push_back('%');
      ++i;
      continue;
    }
    Spec spec;
    if (!ParseSpec(f, i, spec)) return false;
    const std::size_t index = spec.position >= 0 ? static_cast<std::size_t>(spec.position) : next++;
    // The range check must come before kindAt, which indexes without a check. Surplus arguments
    // are ignored.
    if (index >= argCount) return false;
    if (!KindMatches(KindOf(spec.conversion), kindAt(index))) return false;
    if (out) Emit(*out, spec, argAt(index));
  }
  return true;
}

}  // namespace

bool SafeFormatAppend(std::string& out, std::string_view format, std::span<const FormatArg> args) {
  // Walk appends as it goes, so a failure at the second conversion leaves the first one's output
  // behind; cutting back to start removes it and keeps what the caller had.
  const std::size_t start = out.size();
  const bool ok = Walk(
      format, args.size(), [&](std::size_t k) { return args[k].kind(); },
      [&](std::size_t k) -> const FormatArg& { return args[k]; }, &out);
  if (!ok) {
    out.resize(start);
    out.append(format);
    const int shown = static_cast<int>(std::min<std::size_t>(format.size(), 200));
    KIV_LOG(kLogWarning, "[Format] refused format \"%.*s\" for %d argument(s)", shown, format.data(),
            static_cast<int>(args.size()));
  }
  return ok;
}

bool SafeFormatCheck(std::string_view format, std::span<const FormatArg::Kind> kinds) {
  static const FormatArg kUnused(0);
  return Walk(
      format, kinds.size(), [&](std::size_t k) { return kinds[k]; },
      [&](std::size_t) -> const FormatArg& { return kUnused; }, nullptr);
}

}  // namespace kiv
