/*
 * Checks text formatting at two levels: the FormatArgs_ functions, which expand a whole format
 * string, and the FormatAppend functions, which write one value. An appender writes at a position
 * in the caller's string and moves that position on. The string may end up longer than the text,
 * so callers cut it to the position before they use it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vtwebtools/Format.h"

namespace {

using namespace vtwebtools;

TEST(Format, PlaceholdersOfTextArguments) {
  // An argument that does not exist prints nothing and the text goes on, even when its index has
  // too many digits for an integer. A malformed or unknown placeholder ends the output instead:
  // "x{:y}z" gives "x", not "xz". A doubled brace is not an escape and stays doubled.
  const struct {
    const char* format;
    std::string expected;
  } cases[] = {
      {"{}", "one"},       {"{0}", "one"},       {"{1}", ""},  // no second argument: nothing
      {"<{:x}>", "<one>"}, {"<{0:X}>", "<one>"}, {"a{{b", "a{{b"},
      {"a}b", "a}b"},      {"abc{", "abc"},      {"abc{5", "abc"},
      {"x{:y}z", "x"},     {"x{0 }z", "x"},      {"", ""},
      {"{}{}{}", "one"},   {"{{}", "{{}"},       {"{99999999999999999999}|", "|"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatArgs_CStr(c.format, "one"), c.expected) << c.format;
  EXPECT_EQ(FormatArgs_CStr("[{}]", nullptr), "[]");
  // The two explicit indexes do not move the automatic counter, so the last {} still takes
  // argument 0, "a".
  EXPECT_EQ(FormatArgs_CStrCStr("{1}-{0}-{}", "a", "b"), "b-a-a");
  // Without arguments the format comes back as it is, broken placeholders included.
  EXPECT_EQ(FormatArgs_None("{} {0} {{ {:x"), "{} {0} {{ {:x");
}

TEST(Format, PlaceholdersOfIntegerArguments) {
  // Hexadecimal shows the 32-bit pattern, so -1 becomes ffffffff. In "{2}|{}" index 2 names no
  // argument, and {} then takes the first, 7.
  const struct {
    const char* format;
    std::int32_t a, b;
    std::string expected;
  } cases[] = {
      {"{} {}", 1, 2, "1 2"},
      {"{1} {0}", 1, 2, "2 1"},
      {"{} {0} {}", 1, 2, "1 1 2"},  // digits leave the automatic counter alone
      {"{:x}/{:X}", 255, 255, "ff/FF"},
      {"{:x}", -1, 0, "ffffffff"},
      {"{}", -1, 0, "-1"},
      {"{}", std::numeric_limits<std::int32_t>::min(), 0, "-2147483648"},
      {"{}", std::numeric_limits<std::int32_t>::max(), 0, "2147483647"},
      {"a{:y}", 7, 0, "a"},
      {"{2}|{}", 7, 8, "|7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatArgs_UIntUInt(c.format, c.a, c.b), c.expected) << c.format;
  EXPECT_EQ(FormatArgs_UInt("{} {0:x}", -1), "-1 ffffffff");
  EXPECT_EQ(FormatArgs_UInt("{} {:x}", -1), "-1 ");  // the second placeholder asks for a second argument
  EXPECT_EQ(FormatArgs_Unsigned("{} {0:X}", 4294967295u), "4294967295 FFFFFFFF");
  // Pointer-sized values are always decimal.
  EXPECT_EQ(FormatArgs_Ptr("{:x}", 255), "255");
  EXPECT_EQ(FormatArgs_Ptr("{}", std::numeric_limits<std::uintptr_t>::max()), "18446744073709551615");
  // The indexes 0 to 4 cover the integer and the four doubles. 1e-9 rounds to 0, and {5} has no
  // argument, which leaves the trailing comma.
  EXPECT_EQ(FormatArgs_PtrDouble4("{0}:{1},{2},{3},{4},{5}", 9, 0.5, -1.25, 3.0, 1e-9), "9:0.5,-1.25,3,0,");
}

TEST(Format, DoublesWithTheDefaultPrecision) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The default keeps five decimals and drops trailing zeros: 0.000005 rounds up to 0.00001, and
  // 1.999999 becomes 2. Large values print the exact double, so 9007199254740993, which no double
  // can hold, shows as its neighbour ending in 992. Beyond the limit the result is 162 nines, with
  // the sign kept.
  const struct {
    double value;
    std::string expected;
  } cases[] = {
      {2.5, "2.5"},
      {0.05, "0.05"},
      {3.0, "3"},
      {-0.25, "-0.25"},
      {1.999999, "2"},
      {0.999999, "1"},
      {-0.999999, "-1"},
      {1234567890.5, "1234567890.5"},
      {-0.0, "0"},
      {0.0, "0"},
      {-0.000001, "-0"},  // a negative value whose digits round away keeps its sign
      {0.000005, "0.00001"},
      {1e9, "1000000000"},
      {123456789012345678.0, "123456789012345680"},
      {9007199254740993.0, "9007199254740992"},
      {1e100, "10000000000000000159028911097599180468360808563945281389781327557747838772170381060813469985856815104"},
      {nan, "nan"},
      {inf, "inf"},
      {-inf, "-inf"},
      {1e163, std::string(162, '9')},
      {-1e300, "-" + std::string(162, '9')},
      {std::numeric_limits<double>::max(), std::string(162, '9')},
  };
  for (const auto& c : cases) {
    // Starting at position 1 behind a "#" shows that the text before the position survives.
    std::string out = "#";
    std::size_t pos = 1;
    FormatAppendDouble(out, pos, c.value, FormatSpec{});
    out.resize(pos);
    EXPECT_EQ(out, "#" + c.expected) << c.value;
  }
  // The double nearest 10^162 lies just below it and is written exactly; the next one up is clamped.
  const auto write = [](double value) {
    std::string out;
    std::size_t pos = 0;
    FormatAppendDouble(out, pos, value, FormatSpec{});
    out.resize(pos);
    return out;
  };
  EXPECT_EQ(write(1e162),
            "9999999999999999378499396381163974664505251594389679853757253159226858588823650024928554969640430609348999"
            "79621894213003182527093908649335762989920701551401238528");
  EXPECT_EQ(write(std::nextafter(1e162, 1e300)), std::string(162, '9'));
}

TEST(Format, DoublesWithOtherPrecisions) {
  const struct {
    double value;
    std::uint8_t precision;
    std::string expected;
  } cases[] = {{3.14159265, 1, "3.1"},
               {3.14159265, 2, "3.14"},
               {3.14159265, 9, "3.14159265"},
               {3.14159265, 200, "3.14159265"},  // above 10 counts as 10
               {0.1, 10, "0.1"},
               {2.0000000001, 10, "2.0000000001"},
               {0.96, 1, "1"}};
  for (const auto& c : cases) {
    std::string out;
    std::size_t pos = 0;
    // The fields are width, precision, presentation and fill, in that order.
    FormatAppendDouble(out, pos, c.value, FormatSpec{0, c.precision, kPresentationDecimal, ' '});
    out.resize(pos);
    EXPECT_EQ(out, c.expected) << c.value << " p" << int(c.precision);
  }
}

TEST(Format, AppendersHonourWidthAndFill) {
  const auto run = [](auto append, auto value, FormatSpec spec) {
    std::string out;
    std::size_t pos = 0;
    append(out, pos, value, spec);
    out.resize(pos);
    return out;
  };
  const FormatSpec zeros{6, 0, kPresentationDecimal, '0'};
  const FormatSpec hex{6, 0, kPresentationLowerHex, '0'};
  EXPECT_EQ(run(FormatAppendInt, 42, zeros), "000042");
  // The sign counts towards the width of 6: three zeros and "-42".
  EXPECT_EQ(run(FormatAppendInt, -42, zeros), "000-42");  // fill first, then the sign
  EXPECT_EQ(run(FormatAppendInt, 42, hex), "2a");         // hexadecimal ignores width and fill
  // The presentation in the spec decides, so this one writes decimal when asked to.
  EXPECT_EQ(run(FormatAppendHex64, 42u, zeros), "000042");
  EXPECT_EQ(run(FormatAppendUnsigned, std::uint64_t{42}, hex), "000042");  // always decimal
  // Seven digits in a width of 6 are not cut.
  EXPECT_EQ(run(FormatAppendUnsigned, std::uint64_t{1234567}, zeros), "1234567");
  EXPECT_EQ(run(FormatAppendText, "abc", zeros), "abc");
  // Long texts grow the output as needed.
  const std::string longText(1000, 'z');
  EXPECT_EQ(FormatArgs_CStr("<{}>", longText.c_str()), "<" + longText + ">");
}

}  // namespace
