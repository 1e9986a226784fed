/*
 * Checks a scan that finds zeros written with an exponent, and a full-precision parse that must
 * accept such zeros and keep other numbers exact.
 */
#include "text/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace kiv::json {
namespace {

// The whole mantissa must be zero: "-0.00E+7" matches, "10e3" and "1.0e-5" do not, and "-e5" has
// no digit at all.
TEST(Json, FindsZerosWrittenWithAnExponentOutsideStrings) {
  const struct {
    std::string_view text;
    bool expected;
  } cases[] = {
      {"0e48", true},
      {"[1, -0.00E+7]", true},
      {"{\"a\":00e1}", true},
      {"0", false},
      {"0.0", false},
      {"10e3", false},
      {"1.0e-5", false},
      {"[0, 1e2]", false},
      {"\"0e48\"", false},           // inside a string
      {"[\"a\\\"0e4\", 2]", false},  // an escaped quote does not end the string
      {"-e5", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasZeroWithExponent(c.text), c.expected) << c.text;
}

TEST(Json, FullPrecisionReadingKeepsNumbersAndReadsZerosWithAnExponent) {
  rapidjson::Document document;
  ParseFullPrecision(document, "[1234567890123.4567, 0e60, -0.0E-400, 9007199254740993]");
  ASSERT_FALSE(document.HasParseError());
  ASSERT_EQ(document.Size(), 4u);
  EXPECT_EQ(document[0].GetDouble(), 1234567890123.4567);
  EXPECT_EQ(document[1].GetDouble(), 0.0);
  EXPECT_EQ(document[2].GetDouble(), 0.0);
  // This is 2^53 + 1, which a double cannot hold, so it must have stayed an integer.
  EXPECT_EQ(document[3].GetUint64(), std::uint64_t{9007199254740993});

  // The long decimal that normal precision reads one unit off reads back exactly.
  ParseFullPrecision(document, "463659930.89700432462e-12");
  ASSERT_FALSE(document.HasParseError());
  EXPECT_EQ(document.GetDouble(), std::strtod("463659930.89700432462e-12", nullptr));

  // Extra parse flags can be passed, and the zero must not hide the unclosed array.
  ParseFullPrecision<rapidjson::kParseIterativeFlag>(document, "{\"a\": [0E5");
  EXPECT_TRUE(document.HasParseError());
}

}  // namespace
}  // namespace kiv::json
