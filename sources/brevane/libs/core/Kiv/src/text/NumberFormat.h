#pragma once
// Number styles: how a locale groups digits and marks decimals. One formatter per style; the
// locale formats own one of each and say which style currency amounts and quantities use.
//
//   style 0 "COMMA"   1,234,567.89
//   style 1 (default) 1.234.567,89
//   style 2 "DOT5"    1234 / 12.345,6   (grouping from 10000)
//   style 3 "SPACE"   1 234 567,89
//   style 4 "SPACE5"  1234 / 12 345,6   (grouping from 10000)
//
// Formatters are stateless and may be used from any thread.
#include <cstdint>
#include <string_view>

#include "core/KivString.h"

namespace kiv {

enum NumberStyle : std::int32_t {
  kNumberStyleComma = 0,
  kNumberStyleDot = 1,
  kNumberStyleDot5 = 2,
  kNumberStyleSpace = 3,
  kNumberStyleSpace5 = 4,
  kNumberStyleCount = 5,
};

// "COMMA", "DOT5", "SPACE", "SPACE5" (any ASCII case, exact length); anything else is style 1.
std::int32_t ParseNumberStyle(std::string_view name);

class NumberFormat {
 public:
  virtual ~NumberFormat() = default;

  // Writes a whole part and an already rounded fraction of `decimals` digits. A fraction of 0 or
  // less writes no decimal mark; a negative whole part writes the decimal part alone (signs are
  // the business of FormatInt and FormatFloat).
  virtual void Format(String& out, std::int32_t whole, std::int32_t fraction, std::int32_t decimals) const = 0;

  // Every 32-bit value, including the most negative one.
  void FormatInt(String& out, std::int32_t value) const;
  // Rounds to `decimals` (0 to 9) digits in single precision. A fraction that rounds up to a whole
  // unit carries into the whole part (2.999 with two decimals writes like 3.0: "3").
  void FormatFloat(String& out, std::int32_t decimals, float value) const;

 protected:
  constexpr NumberFormat(char groupSeparator, std::uint32_t groupingFrom, char decimalMark)
      : groupSeparator_(groupSeparator), groupingFrom_(groupingFrom), decimalMark_(decimalMark) {}

  // The writer behind every style's Format.
  void FormatParts(String& out, std::int32_t whole, std::int32_t fraction, std::int32_t decimals) const;
  // The common writer over a magnitude wide enough for every input.
  void FormatMagnitude(String& out, bool negative, std::uint64_t whole, std::uint32_t fraction,
                       std::int32_t decimals) const;

 private:
  char groupSeparator_;
  std::uint32_t groupingFrom_;
  char decimalMark_;
};

// The five styles differ only in their separators and where grouping starts.
template <char kGroup, std::uint32_t kGroupingFrom, char kMark>
class SeparatorNumberFormat final : public NumberFormat {
 public:
  constexpr SeparatorNumberFormat() : NumberFormat(kGroup, kGroupingFrom, kMark) {}
  void Format(String& out, std::int32_t whole, std::int32_t fraction, std::int32_t decimals) const override {
    FormatParts(out, whole, fraction, decimals);
  }
};

using CommaNumberFormat = SeparatorNumberFormat<',', 1000, '.'>;    // style 0
using DotNumberFormat = SeparatorNumberFormat<'.', 1000, ','>;      // style 1
using Dot5NumberFormat = SeparatorNumberFormat<'.', 10000, ','>;    // style 2
using SpaceNumberFormat = SeparatorNumberFormat<' ', 1000, ','>;    // style 3
using Space5NumberFormat = SeparatorNumberFormat<' ', 10000, ','>;  // style 4

}  // namespace kiv
