#include "text/SafeFormat.h"

#include <gtest/gtest.h>

#include "testkit/LogCapture.h"

namespace kiv {
namespace {

TEST(SafeFormat, FillsTheAcceptedConversions) {
  EXPECT_EQ(SafeFormat("You have %d coins", 250).View(), "You have 250 coins");
  EXPECT_EQ(SafeFormat("%s%%", "42").View(), "42%");
  EXPECT_EQ(SafeFormat("%d:%02d:%02d", 1, 5, 9).View(), "1:05:09");
  EXPECT_EQ(SafeFormat("%2$s has %1$d", 3, "Vexil").View(), "Vexil has 3");
  EXPECT_EQ(SafeFormat("%.2f|%5.1f|%-4d|%+d|%x|%X|%o|%c", 3.14159, 2.5f, 7, 7, 255, 255u, 8, 'A').View(),
            "3.14|  2.5|7   |+7|ff|FF|10|A");
  EXPECT_EQ(SafeFormat("[%5s][%-5s][%.2s]", "ab", "ab", "abcdef").View(), "[   ab][ab   ][ab]");
  EXPECT_EQ(SafeFormat("%ld %lld %zu %hhd", 1L, 2LL, std::size_t{3}, 4).View(), "1 2 3 4");
  EXPECT_EQ(SafeFormat("%u", -1).View(), "18446744073709551615");
  EXPECT_EQ(SafeFormat("%d", 4000000000u).View(), "4000000000");
  EXPECT_EQ(SafeFormat("plain").View(), "plain");
  // Flags the conversion does not define are dropped rather than handed to the C library.
  EXPECT_EQ(SafeFormat("%+u|%#d|%0c|%#x|% d", 5u, 5, 'z', 255, 5).View(), "5|5|z|0xff| 5");
  EXPECT_EQ(SafeFormat("%s", String("interned")).View(), "interned");
}

TEST(SafeFormat, RefusesUnsafeOrMismatchedFormatsAndKeepsTheText) {
  const char* refused[] = {
      "%n",    "%p",         "%*d",   "%.*s", "%s",  // %s given an int
      "%f",                                          // %f given an int
      "%d %d",                                       // a missing argument
      "%3$d",                                        // position out of range
      "%100d",                                       // width over the limit
      "%.65f", "trailing %", "%ls %", "%q",   "%0$d",
  };
  for (const char* f : refused) {
    SCOPED_TRACE(f);
    testkit::LogCapture log;
    std::string out = "keep:";
    const FormatArg args[] = {FormatArg(7)};
    EXPECT_FALSE(SafeFormatAppend(out, f, args));
    EXPECT_EQ(out, std::string("keep:") + f);
    EXPECT_TRUE(log.Contains("refused format"));
  }
  // A text argument is refused by an integer conversion.
  EXPECT_EQ(SafeFormat("%d", "x").View(), "%d");
}

TEST(SafeFormat, CheckReportsWithoutOutput) {
  const FormatArg::Kind intKind[] = {FormatArg::Kind::kInt};
  const FormatArg::Kind textKind[] = {FormatArg::Kind::kText};
  EXPECT_TRUE(SafeFormatCheck("%d days", intKind));
  EXPECT_FALSE(SafeFormatCheck("%s days", intKind));
  EXPECT_TRUE(SafeFormatCheck("%s%%", textKind));
  EXPECT_TRUE(SafeFormatCheck("no conversion", {}));
  EXPECT_FALSE(SafeFormatCheck("%d", {}));
}

TEST(SafeFormat, LongOutputsAreComplete) {
  std::string big(5000, 'x');
  EXPECT_EQ(SafeFormat("<%s>", big).Length(), 5002u);
  EXPECT_EQ(SafeFormat("%64.64f", 1e300).Length(), 64u + 301u + 1u);
}

}  // namespace
}  // namespace kiv
