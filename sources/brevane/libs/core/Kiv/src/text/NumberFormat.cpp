#include "text/NumberFormat.h"

#include <cmath>

namespace kiv {
namespace {

constexpr std::uint32_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
constexpr std::int32_t kMaxDecimals = 9;

// Writes the decimal digits of v right-aligned ending at `end`, at least min_digits of them
// (zero-padded); returns the first written byte.
char* WriteDigits(char* end, std::uint64_t v, int minDigits) {
  char* p = end;
  int n = 0;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
    ++n;
  } while (v != 0 || n < minDigits);
  return p;
}

std::int32_t ClampDecimals(std::int32_t decimals) {
  return decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
}

}  // namespace

std::int32_t ParseNumberStyle(std::string_view name) {
  const String s(name);
  if (StringEqualsNoCase(s, "COMMA")) return kNumberStyleComma;
  if (StringEqualsNoCase(s, "DOT5")) return kNumberStyleDot5;
  if (StringEqualsNoCase(s, "SPACE")) return kNumberStyleSpace;
  if (StringEqualsNoCase(s, "SPACE5")) return kNumberStyleSpace5;
  return kNumberStyleDot;
}

void NumberFormat::FormatMagnitude(String& out, bool negative, std::uint64_t whole, std::uint32_t fraction,
                                   std::int32_t decimals) const {
  // 20 digits of a 64-bit whole part, 6 separators, a mark, 10 fraction digits and a sign fit.
  char buffer[64];
  char* const end = buffer + sizeof buffer;
  char* p = end;
  if (fraction > 0) {
    p = WriteDigits(p, fraction, ClampDecimals(decimals));
    *--p = decimalMark_;
  }
  if (whole < groupingFrom_) {
    p = WriteDigits(p, whole, 1);
  } else {
    // Groups of three from the right; inner groups are zero-padded, the leftmost is not.
    while (whole >= 1000) {
      p = WriteDigits(p, whole % 1000, 3);
      *--p = groupSeparator_;
      whole /= 1000;
    }
    p = WriteDigits(p, whole, 1);
  }
  if (negative) *--p = '-';
  out = String(std::string_view(p, static_cast<std::size_t>(end - p)));
}

void NumberFormat::FormatInt(String& out, std::int32_t value) const {
  // The magnitude is taken in 64 bits, so the most negative value does not overflow.
  const std::int64_t v = value;
  FormatMagnitude(out, v < 0, static_cast<std::uint64_t>(v < 0 ? -v : v), 0, 0);
}

void NumberFormat::FormatFloat(String& out, std::int32_t decimals, float value) const {
  decimals = ClampDecimals(decimals);
  const bool negative = value < 0.0f;
  float v = negative ? -value : value;
  // NaN writes as 0; magnitudes beyond 64 bits are clamped instead of overflowing the conversion.
  if (!(v == v)) v = 0.0f;
  constexpr float kMaxWhole = 18446742974197923840.0f;  // largest float below 2^64
  if (v > kMaxWhole) v = kMaxWhole;

  std::uint64_t whole;
  std::uint32_t fraction = 0;
  if (decimals == 0) {
    const float rounded = std::floor(v + 0.5f);
    whole = static_cast<std::uint64_t>(rounded > kMaxWhole ? kMaxWhole : rounded);
  } else {
    const float floorV = std::floor(v);
    whole = static_cast<std::uint64_t>(floorV);
    const float scaled = std::floor((v - floorV) * static_cast<float>(kPow10[decimals]) + 0.5f);
    std::uint64_t f = static_cast<std::uint64_t>(scaled);
    // A fraction that rounds up to a whole unit carries (2.999 -> 3, not 2.100).
    if (f >= kPow10[decimals]) {
      f -= kPow10[decimals];
      ++whole;
    }
    fraction = static_cast<std::uint32_t>(f);
  }
  FormatMagnitude(out, negative, whole, fraction, decimals);
}

void NumberFormat::FormatParts(String& out, std::int32_t whole, std::int32_t fraction, std::int32_t decimals) const {
  const std::uint32_t f = fraction > 0 ? static_cast<std::uint32_t>(fraction) : 0;
  if (whole < 0) {
    // The decimal part alone, mark included; nothing when there is no fraction.
    if (f == 0) {
      out = String();
      return;
    }
    FormatMagnitude(out, false, 0, f, decimals);
    out = StringSubstr(out, 1);
    return;
  }
  FormatMagnitude(out, false, static_cast<std::uint64_t>(whole), f, decimals);
}

}  // namespace kiv
