#include <gtest/gtest.h>

#include "consentwrapper/Format.h"

namespace {

using consentwrapper::Format;

TEST(ConsentFormat, PlaceholdersTakeTheArgumentByTheirRule) {
  struct Case {
    const char* format;
    const char* argument;
    const char* expected;
  } cases[] = {
      {"Consent Wrapper version {} Initialize called!", "1.2.2", "Consent Wrapper version 1.2.2 Initialize called!"},
      {"{0} and {0}", "x", "x and x"},      // index 0 always takes it
      {"{} and {}", "x", "x and "},         // only the first without an index
      {"{0}{}{}", "x", "xx"},               // index 0 does not use up the first unindexed one
      {"a{1}b", "x", "ab"},                 // another index gives nothing
      {"a{00}b", "x", "axb"},               // still index 0
      {"a{:}b{0:x}c{:X}d", "x", "axbxcd"},  // format options change nothing for a text
      {"a{{b}c", "x", "a{{b}c"},            // a doubled brace stays doubled
      {"a}b", "x", "a}b"},                  // a lone closing brace is a character
      {"ab{c}d", "x", "ab"},                // a letter after the brace ends the message
      {"ab{1x}d", "x", "ab"},               // x without a colon
      {"ab{:y}d", "x", "ab"},               // another letter after the colon
      {"ab{", "x", "ab"},                   // a brace at the end
      {"ab{12", "x", "ab"},                 // the end inside the braces
      {"", "x", ""},
      {"v{}!", nullptr, "v!"},  // a null argument is nothing
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.argument), c.expected) << c.format;
}

TEST(ConsentFormat, WithoutAnArgumentTheFormatStandsUnchanged) {
  EXPECT_EQ(Format("Consent SDK not ready!"), "Consent SDK not ready!");
  EXPECT_EQ(Format("a {} {{ {c"), "a {} {{ {c");
  EXPECT_EQ(Format(""), "");
}

TEST(ConsentFormat, LongArgumentsAndFormatsAreWrittenWhole) {
  const std::string argument(1000, 'a');
  const std::string format = std::string(300, 'b') + "{}" + std::string(300, 'c');
  EXPECT_EQ(Format(format, argument.c_str()), std::string(300, 'b') + argument + std::string(300, 'c'));
}

}  // namespace
