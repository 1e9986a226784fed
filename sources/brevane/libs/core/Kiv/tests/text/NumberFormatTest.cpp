#include "text/NumberFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace kiv {
namespace {

const NumberFormat& Style(int s) {
  static const CommaNumberFormat comma;
  static const DotNumberFormat dot;
  static const Dot5NumberFormat dot5;
  static const SpaceNumberFormat space;
  static const Space5NumberFormat space5;
  static const NumberFormat* all[] = {&comma, &dot, &dot5, &space, &space5};
  return *all[s];
}

std::string Int(int style, std::int32_t v) {
  String s;
  Style(style).FormatInt(s, v);
  return std::string(s.View());
}

std::string Float(int style, std::int32_t decimals, float v) {
  String s;
  Style(style).FormatFloat(s, decimals, v);
  return std::string(s.View());
}

TEST(NumberFormat, ParseNumberStyleNamesExactLength) {
  struct {
    const char* name;
    std::int32_t style;
  } cases[] = {{"COMMA", 0}, {"comma", 0}, {"DOT5", 2},   {"dOt5", 2},    {"SPACE", 3}, {"Space5", 4},
               {"DOT", 1},   {"", 1},      {"COMMAS", 1}, {"SPACE55", 1}, {"DOT55", 1}, {"SPAC", 1}};
  for (auto& c : cases) EXPECT_EQ(ParseNumberStyle(c.name), c.style) << c.name;
}

TEST(NumberFormat, IntegersPerStyle) {
  struct {
    std::int32_t value;
    const char* out[5];
  } cases[] = {
      {0, {"0", "0", "0", "0", "0"}},
      {999, {"999", "999", "999", "999", "999"}},
      {1000, {"1,000", "1.000", "1000", "1 000", "1000"}},
      {1234, {"1,234", "1.234", "1234", "1 234", "1234"}},
      {9999, {"9,999", "9.999", "9999", "9 999", "9999"}},
      {10000, {"10,000", "10.000", "10.000", "10 000", "10 000"}},
      {12345, {"12,345", "12.345", "12.345", "12 345", "12 345"}},
      {1000001, {"1,000,001", "1.000.001", "1.000.001", "1 000 001", "1 000 001"}},
      {1234567, {"1,234,567", "1.234.567", "1.234.567", "1 234 567", "1 234 567"}},
      {-1234, {"-1,234", "-1.234", "-1234", "-1 234", "-1234"}},
      {INT32_MAX, {"2,147,483,647", "2.147.483.647", "2.147.483.647", "2 147 483 647", "2 147 483 647"}},
      {INT32_MIN, {"-2,147,483,648", "-2.147.483.648", "-2.147.483.648", "-2 147 483 648", "-2 147 483 648"}},
  };
  for (auto& c : cases)
    for (int s = 0; s < 5; ++s) EXPECT_EQ(Int(s, c.value), c.out[s]) << "value " << c.value << " style " << s;
}

TEST(NumberFormat, FloatsRoundAndDropAZeroFraction) {
  struct {
    int style;
    std::int32_t decimals;
    float value;
    const char* out;
  } cases[] = {
      {0, 2, 1234.5f, "1,234.50"},
      {1, 2, 1234.5f, "1.234,50"},
      {0, 2, 12.0f, "12"},
      {3, 2, 12.0f, "12"},
      {0, 2, 0.05f, "0.05"},
      {0, 2, 2.004f, "2"},
      {0, 0, -0.2f, "-0"},
      {0, 0, 2.5f, "3"},
      {0, 1, -3.25f, "-3.3"},
      {4, 1, 12345.5f, "12 345,5"},
      {0, 3, 0.001f, "0.001"},
      // A fraction that rounds up to a whole unit carries into the whole part.
      {0, 2, 2.999f, "3"},
      {0, 2, 999.999f, "1,000"},
      {1, 1, 9999.96f, "10.000"},
      {0, 2, -2.999f, "-3"},
      {0, 2, 2.996f, "3"},
      {0, 2, 2.994f, "2.99"},
  };
  for (auto& c : cases) EXPECT_EQ(Float(c.style, c.decimals, c.value), c.out) << c.value << " / " << c.decimals;
}

TEST(NumberFormat, OutOfRangeInputsStayDefined) {
  // Not meant for these, but they must neither overflow nor crash.
  EXPECT_EQ(Float(0, 0, 3e9f), "3,000,000,000");
  EXPECT_FALSE(Float(0, 2, 1e30f).empty());
  EXPECT_EQ(Float(0, 2, std::numeric_limits<float>::quiet_NaN()), "0");
  EXPECT_FALSE(Float(0, 2, std::numeric_limits<float>::infinity()).empty());
  EXPECT_EQ(Float(0, 40, 1.5f), "1.500000000");  // decimals clamped to 9
  EXPECT_EQ(Float(0, -3, 1.5f), "2");
}

TEST(NumberFormat, FormatWritesPartsAsGiven) {
  String s;
  Style(0).Format(s, 1234, 5, 3);
  EXPECT_EQ(s.View(), "1,234.005");
  Style(1).Format(s, 0, 0, 2);
  EXPECT_EQ(s.View(), "0");
  Style(1).Format(s, -7, 25, 2);  // a negative whole part writes the decimal part alone
  EXPECT_EQ(s.View(), ",25");
  Style(1).Format(s, -7, 0, 2);
  EXPECT_TRUE(s.IsNull());
  Style(0).Format(s, 5, -3, 2);  // a negative fraction writes no decimal part
  EXPECT_EQ(s.View(), "5");
}

}  // namespace
}  // namespace kiv
