#include "vtwebtools/Format.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "sdkutils/Numbers.h"

namespace vtwebtools {
namespace {

constexpr std::size_t kGrowStep = 64;
constexpr std::size_t kGrowStepText = 128;
constexpr std::uint32_t kGroupBase = 1000000000u;  // the integer part of a double is written in groups of nine digits
constexpr std::size_t kMaxGroups = 18;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Makes room for count more characters at pos, in whole steps.
void Reserve(std::string& out, std::size_t pos, std::size_t count, std::size_t step) {
  const std::size_t need = pos + count;
  if (out.size() >= need) return;
  const std::size_t missing = need - out.size();
  out.resize(out.size() + (missing + step - 1) / step * step);
}

void Put(std::string& out, std::size_t& pos, char c) {
  Reserve(out, pos, 1, kGrowStep);
  out[pos++] = c;
}

void PutRepeated(std::string& out, std::size_t& pos, char c, std::size_t count) {
  Reserve(out, pos, count, kGrowStep);
  for (std::size_t i = 0; i < count; ++i) out[pos++] = c;
}

// Writes the digits of value (digits of them, as DecimalDigits counts), two at a time.
void PutDigits(std::string& out, std::size_t& pos, std::uint64_t value, int digits) {
  Reserve(out, pos, static_cast<std::size_t>(digits), kGrowStep);
  std::size_t at = pos + static_cast<std::size_t>(digits);
  while (value >= 100) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    out[--at] = kDigitPairs[pair + 1];
    out[--at] = kDigitPairs[pair];
  }
  if (value >= 10) {
    const auto pair = static_cast<std::size_t>(value) * 2;
    out[--at] = kDigitPairs[pair + 1];
    out[--at] = kDigitPairs[pair];
  } else {
    out[--at] = static_cast<char>('0' + value);
  }
  pos += static_cast<std::size_t>(digits);
}

void PutDecimal(std::string& out, std::size_t& pos, std::uint64_t magnitude, bool negative, const FormatSpec& spec) {
  const int digits = sdkutils::DecimalDigits(magnitude);
  const std::size_t length = static_cast<std::size_t>(digits) + (negative ? 1 : 0);
  if (length < spec.width) PutRepeated(out, pos, spec.fill, spec.width - length);
  if (negative) Put(out, pos, '-');
  PutDigits(out, pos, magnitude, digits);
}

bool IsHex(const FormatSpec& spec) {
  return spec.presentation == kPresentationLowerHex || spec.presentation == kPresentationUpperHex;
}

void PutHex(std::string& out, std::size_t& pos, std::uint32_t value, const FormatSpec& spec) {
  char text[16];
  const int length = std::snprintf(text, sizeof text, spec.presentation == kPresentationUpperHex ? "%X" : "%x", value);
  Reserve(out, pos, static_cast<std::size_t>(length), kGrowStep);
  for (int i = 0; i < length; ++i) out[pos++] = text[i];
}

int Precision(const FormatSpec& spec) {
  if (spec.precision == 0) return 5;
  return spec.precision > 10 ? 10 : spec.precision;
}

// The exact integer value of a whole, non-negative double as groups of nine digits, least
// significant first; more than kMaxGroups groups means the value is too large to write.
std::vector<std::uint32_t> IntegerGroups(double whole) {
  std::vector<std::uint32_t> groups;
  if (whole < 18446744073709551616.0) {
    auto value = static_cast<std::uint64_t>(whole);
    do {
      groups.push_back(static_cast<std::uint32_t>(value % kGroupBase));
      value /= kGroupBase;
    } while (value > 0);
    return groups;
  }
  // whole = mantissa * 2^exponent with a 53-bit mantissa; multiply it up in base 10^9.
  int exponent = 0;
  const double fraction = std::frexp(whole, &exponent);
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  while (mantissa > 0) {
    groups.push_back(static_cast<std::uint32_t>(mantissa % kGroupBase));
    mantissa /= kGroupBase;
  }
  while (exponent > 0 && groups.size() <= kMaxGroups) {
    const int shift = exponent > 29 ? 29 : exponent;
    exponent -= shift;
    std::uint64_t carry = 0;
    for (auto& group : groups) {
      const std::uint64_t product = (static_cast<std::uint64_t>(group) << shift) + carry;
      group = static_cast<std::uint32_t>(product % kGroupBase);
      carry = product / kGroupBase;
    }
    while (carry > 0) {
      groups.push_back(static_cast<std::uint32_t>(carry % kGroupBase));
      carry /= kGroupBase;
    }
  }
  return groups;
}

// Adds one to the groups (the fraction rounded up to a whole).
void Increment(std::vector<std::uint32_t>& groups) {
  for (auto& group : groups) {
    if (++group < kGroupBase) return;
    group = 0;
  }
  groups.push_back(1);
}

// Argument renderers of the family.
struct TextArgs {
  const char* args[2];
  std::size_t count;
  bool Render(std::size_t index, std::string& out, std::size_t& pos, const FormatSpec& spec) const {
    if (index >= count) return false;
    FormatAppendText(out, pos, args[index], spec);
    return true;
  }
};

struct IntArgs {
  std::int32_t args[2];
  std::size_t count;
  bool Render(std::size_t index, std::string& out, std::size_t& pos, const FormatSpec& spec) const {
    if (index >= count) return false;
    FormatAppendInt(out, pos, args[index], spec);
    return true;
  }
};

struct UnsignedArg {
  std::uint32_t arg;
  bool Render(std::size_t index, std::string& out, std::size_t& pos, const FormatSpec& spec) const {
    if (index != 0) return false;
    FormatAppendHex64(out, pos, arg, spec);
    return true;
  }
};

struct PtrDoubleArgs {
  std::uintptr_t pointer;
  double doubles[4];
  std::size_t doubleCount;
  bool Render(std::size_t index, std::string& out, std::size_t& pos, const FormatSpec& spec) const {
    if (index == 0) {
      FormatAppendUnsigned(out, pos, pointer, spec);
      return true;
    }
    if (index - 1 >= doubleCount) return false;
    FormatAppendDouble(out, pos, doubles[index - 1], spec);
    return true;
  }
};

template <typename Args>
std::string Format(std::string_view format, const Args& args) {
  std::string out;
  out.resize(format.size());
  std::size_t pos = 0;
  std::size_t nextIndex = 0;
  const std::size_t n = format.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = format[i];
    if (c != '{') {
      Put(out, pos, c);
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      Put(out, pos, '{');
      Put(out, pos, '{');
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t index = 0;
    bool hasDigits = false;
    while (j < n && format[j] >= '0' && format[j] <= '9') {
      // Absurdly large indexes name no argument; keep them from overflowing.
      if (index < 1000000) index = index * 10 + static_cast<std::size_t>(format[j] - '0');
      hasDigits = true;
      ++j;
    }
    if (!hasDigits) index = nextIndex++;
    FormatSpec spec;
    if (j < n && format[j] == ':') {
      ++j;
      if (j < n && format[j] == 'x') {
        spec.presentation = kPresentationLowerHex;
        ++j;
      } else if (j < n && format[j] == 'X') {
        spec.presentation = kPresentationUpperHex;
        ++j;
      }
    }
    if (j >= n || format[j] != '}') break;  // an unfinished placeholder ends the result before its "{"
    args.Render(index, out, pos, spec);
    i = j + 1;
  }
  out.resize(pos);
  return out;
}

}  // namespace

void FormatAppendText(std::string& out, std::size_t& pos, const char* text, const FormatSpec&) {
  if (!text) return;
  for (; *text; ++text) {
    Reserve(out, pos, 1, kGrowStepText);
    out[pos++] = *text;
  }
}

void FormatAppendInt(std::string& out, std::size_t& pos, std::int32_t value, const FormatSpec& spec) {
  if (IsHex(spec)) {
    PutHex(out, pos, static_cast<std::uint32_t>(value), spec);
    return;
  }
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)) : static_cast<std::uint64_t>(value);
  PutDecimal(out, pos, magnitude, negative, spec);
}

void FormatAppendHex64(std::string& out, std::size_t& pos, std::uint32_t value, const FormatSpec& spec) {
  if (IsHex(spec)) {
    PutHex(out, pos, value, spec);
    return;
  }
  PutDecimal(out, pos, value, false, spec);
}

void FormatAppendUnsigned(std::string& out, std::size_t& pos, std::uint64_t value, const FormatSpec& spec) {
  PutDecimal(out, pos, value, false, spec);
}

void FormatAppendDouble(std::string& out, std::size_t& pos, double value, const FormatSpec& spec) {
  const auto putText = [&](const char* text) {
    for (; *text; ++text) Put(out, pos, *text);
  };
  if (std::isnan(value)) return putText("nan");
  if (std::isinf(value)) return putText(value < 0 ? "-inf" : "inf");

  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  const int precision = Precision(spec);
  std::uint64_t scale = 1;
  for (int i = 0; i < precision; ++i) scale *= 10;

  const double whole = std::floor(magnitude);
  auto fraction = static_cast<std::uint64_t>(std::floor((magnitude - whole) * static_cast<double>(scale) + 0.5));
  std::vector<std::uint32_t> groups = IntegerGroups(whole);
  if (fraction >= scale) {
    Increment(groups);
    fraction = 0;
  }
  if (groups.size() > kMaxGroups) {
    groups.assign(kMaxGroups, kGroupBase - 1);
    fraction = 0;
  }

  const bool zero = groups.size() == 1 && groups[0] == 0;
  if (negative) Put(out, pos, '-');
  if (zero) {
    Put(out, pos, '0');
  } else {
    FormatAppendUnsigned(out, pos, groups.back(), FormatSpec{});
    const FormatSpec padded{9, 0, kPresentationDecimal, '0'};
    for (std::size_t g = groups.size() - 1; g-- > 0;) FormatAppendUnsigned(out, pos, groups[g], padded);
  }
  if (fraction > 0) {
    int digits = precision;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    Put(out, pos, '.');
    const int written = sdkutils::DecimalDigits(fraction);
    PutRepeated(out, pos, '0', static_cast<std::size_t>(digits - written));
    PutDigits(out, pos, fraction, written);
  }
}

std::string FormatArgs_None(std::string_view format) { return std::string(format); }

std::string FormatArgs_CStr(std::string_view format, const char* arg0) {
  return Format(format, TextArgs{{arg0, nullptr}, 1});
}

std::string FormatArgs_CStrCStr(std::string_view format, const char* arg0, const char* arg1) {
  return Format(format, TextArgs{{arg0, arg1}, 2});
}

std::string FormatArgs_UInt(std::string_view format, std::int32_t arg0) {
  return Format(format, IntArgs{{arg0, 0}, 1});
}

std::string FormatArgs_UIntUInt(std::string_view format, std::int32_t arg0, std::int32_t arg1) {
  return Format(format, IntArgs{{arg0, arg1}, 2});
}

std::string FormatArgs_Unsigned(std::string_view format, std::uint32_t arg0) {
  return Format(format, UnsignedArg{arg0});
}

std::string FormatArgs_Ptr(std::string_view format, std::uintptr_t arg0) {
  return Format(format, PtrDoubleArgs{arg0, {}, 0});
}

std::string FormatArgs_PtrDouble4(std::string_view format, std::uintptr_t arg0, double arg1, double arg2, double arg3,
                                  double arg4) {
  return Format(format, PtrDoubleArgs{arg0, {arg1, arg2, arg3, arg4}, 4});
}

}  // namespace vtwebtools
