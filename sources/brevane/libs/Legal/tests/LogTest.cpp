// The library's log: the "{}" formatter, the record's line, the listener, the masking of personal
// values, and the UTC time text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Legal/Fmt.h"
#include "Legal/Log.h"
#include "Legal/Time.h"
#include "LegalTestSupport.h"

namespace {

using Legal::Fmt;

// Pins down how malformed input behaves as well as the normal forms. A bad placeholder ends the
// output where it starts, so "a{0:q}b" gives "a" and the trailing "b" is lost.
TEST(LegalFmt, Table) {
  // A negative 32-bit value in hex prints its two's complement bits, ffffffff, unlike the 64-bit
  // value below it.
  const std::int32_t minusOne = -1;
  const std::int64_t wide = -1;
  // Above the largest signed 32-bit value, so a formatter that passed it through int32 would print
  // a negative number.
  const std::uint32_t big = 4000000000u;
  // A null C string must print as nothing, not crash.
  const char* none = nullptr;
  struct Case {
    std::string got;
    std::string expected;
  };
  // Doubled braces are not an escape: "{{}}" comes out unchanged. Without arguments the text is
  // returned as it is. An explicit index does not move the automatic one, so in "{} {5} {}" the
  // last placeholder still takes the second argument.
  const std::vector<Case> cases = {
      {Fmt("a{}b", 7), "a7b"},
      {Fmt("{1}-{0}", 1, 2), "2-1"},
      {Fmt("{}{}", 5), "5"},
      {Fmt("{:x}", 255), "ff"},
      {Fmt("{:X}", 255), "FF"},
      {Fmt("{:x}", minusOne), "ffffffff"},
      {Fmt("{:x}", wide), "-1"},  // 64-bit values are always decimal
      {Fmt("{:}", -42), "-42"},
      {Fmt("{}", big), "4000000000"},
      {Fmt("{:X}", big), "EE6B2800"},
      {Fmt("{}", std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
      {Fmt("{}", std::uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Fmt("{{}}", 1), "{{}}"},
      {Fmt("x{y", 1), "x"},
      {Fmt("a{0:q}b", 1), "a"},
      {Fmt("a{", 1), "a"},
      {Fmt("no args {} here"), "no args {} here"},
      {Fmt("", 3), ""},
      {Fmt("[{}|{}]", std::string("text"), none), "[text|]"},
      {Fmt("{:x}", std::string("hex ignored")), "hex ignored"},
      {Fmt("{} {5} {}", 1, 2), "1  2"},  // an index past the arguments writes nothing
      {Fmt("{99999999999999999999999}", 1), ""},
      {Fmt("}{}}", 0), "}0}"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
  }
  // The buffer grows past its first 128 bytes.
  const std::string longText(300, 'z');
  // The text after the long argument matters too: ">1" shows that formatting carries on correctly
  // once the buffer has grown.
  EXPECT_EQ(Fmt("<{}>{}", longText, 1), "<" + longText + ">1");
}

TEST(LegalLog, BaseNames) {
  // Both separators count and the last one wins, as in "a/b\c". A separator at the very start is
  // not cut off, so "/c" stays "/c".
  const std::vector<std::pair<std::string, std::string>> cases = {{"/a/b/c", "c"}, {"c", "c"},      {"/c", "/c"},
                                                                  {"a\\b", "b"},   {"a/b\\c", "c"}, {"", ""}};
  for (const auto& [file, base] : cases) EXPECT_EQ(Legal::Log::BaseName(file), base) << file;
}

TEST(LegalLog, TheLineIsTheMessageThenTheBaseNameAndLine) {
  const Legal::Log::Record record(0, "Legal", "/src/x/B.cpp", 433, "[Legal] - Resume");
  EXPECT_EQ(record.fileBaseName, "B.cpp");
  EXPECT_EQ(Legal::Log::Format(record), "[Legal] - Resume(B.cpp:433)");
}

// Counts how often a log argument was evaluated, which tells whether the macro touched its
// arguments at all.
int gEvaluated = 0;
int Evaluated() { return ++gEvaluated; }

TEST(LegalLog, WithoutAListenerNothingIsFormatted) {
  // Needs a process without a listener; one left behind by another test would make the rest of
  // this test meaningless, so it stops here.
  ASSERT_FALSE(Legal::Log::HasListener());
  gEvaluated = 0;
  // With no listener the arguments are not even evaluated. Code must not put a needed side effect
  // inside a LEGAL_LOG call.
  LEGAL_LOG("[Legal] - value {}", Evaluated());
  EXPECT_EQ(gEvaluated, 0);

  legaltest::CapturedLog log;
  LEGAL_LOG("[Legal] - value {}", Evaluated());
  EXPECT_EQ(gEvaluated, 1);
  const std::vector<std::string> lines = log.Sink().Lines();
  ASSERT_EQ(lines.size(), 1u);
  // Calling rfind with position 0 tests for a prefix. The line number is left out so that edits
  // above do not break the test.
  EXPECT_EQ(lines[0].rfind("[Legal] - value 1(LogTest.cpp:", 0), 0u) << lines[0];
}

// Numbers keep their last two characters and one asterisk for each hidden one, but a value of two
// characters or fewer is hidden whole: "abc" gives "*bc", "12" gives "**". PINs and short codes do
// not even show their length. Empty stays empty.
TEST(LegalLog, MaskingTable) {
  using Legal::Log::MaskKind;
  struct Case {
    std::string value;
    MaskKind kind;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"110101199003077777", MaskKind::kNationalId, "****************77"},
      {"11010119900307777X", MaskKind::kNationalId, "****************7X"},
      {"13800138000", MaskKind::kPhoneNumber, "*********00"},
      {"abc", MaskKind::kPhoneNumber, "*bc"},
      {"12", MaskKind::kNationalId, "**"},
      {"7", MaskKind::kPhoneNumber, "*"},
      {"", MaskKind::kNationalId, ""},
      {"123456", MaskKind::kPin, "<withheld>"},
      {"4821", MaskKind::kShortCode, "<withheld>"},
      {"", MaskKind::kPin, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Legal::Log::Mask(c.value, c.kind), c.shown) << c.value;
}

TEST(LegalLog, AnswersAreMaskedByWhatTheirMembersName) {
  struct Case {
    std::string body;
    std::string shown;
  };
  // Member names match without regard to case ("Phone"). A withheld number turns into a string,
  // and JSON is written anew from its parsed form, so 1.5e3 comes back as 1500.0. In text that
  // does not parse, runs under 4 digits survive: the cut "48" stays.
  const std::vector<Case> cases = {
      {R"({"national_id":"110101199003077777","mobile":"13800138000","remaining_time":3600})",
       R"({"national_id":"****************77","mobile":"*********00","remaining_time":3600})"},
      {R"({"shortcode":"ab12","pin_code":482913,"parent_name":"Han Mei","result":"success"})",
       R"({"shortcode":"<withheld>","pin_code":"<withheld>","parent_name":"<withheld>","result":"success"})"},
      // A personal member's containers pass the masking on to everything inside.
      {R"({"baseInfo":{"Phone":["13800138000",{"x":"13912345678"}],"registered":true,"age":15}})",
       R"({"baseInfo":{"Phone":["*********00",{"x":"*********78"}],"registered":true,"age":15}})"},
      // Other texts lose their runs of 4 or more digits; numbers, booleans and null stay.
      {R"({"message":"code 482913 sent to 138","birthday":"2010-05-01","n":null,"ok":false,"v":1.5e3})",
       R"({"message":"code ****** sent to 138","birthday":"****-05-01","n":null,"ok":false,"v":1500.0})"},
      {R"(["110101199003077777",12])", R"(["******************",12])"},
      // Not JSON (or JSON followed by more): the whole text has its digit runs masked.
      {"<html>PIN 4829 phone 13800138000 at 12:30</html>", "<html>PIN **** phone *********** at 12:30</html>"},
      {R"({"pin_code":"4829"} trailing 13800138000)", R"({"pin_code":"****"} trailing ***********)"},
      {R"({"pin_code":"48)", R"({"pin_code":"48)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Legal::Log::MaskAnswer(c.body), c.shown) << c.body;
}

TEST(LegalTime, FormatUtc) {
  EXPECT_EQ(Legal::Time::FormatUtc(0, "%Y-%m-%d"), "1970-01-01");
  // One day before the epoch: negative times must work too.
  EXPECT_EQ(Legal::Time::FormatUtc(-86400, "%Y-%m-%d"), "1969-12-31");
  // Past the end of 32-bit time.
  EXPECT_EQ(Legal::Time::FormatUtc(2147483648LL, "%Y-%m-%d %H:%M:%S"), "2038-01-19 03:14:08");
  EXPECT_EQ(Legal::Time::FormatUtc(4102444800LL, "%Y-%m-%d"), "2100-01-01");
  // An empty format is a valid request for an empty text, not an error.
  EXPECT_EQ(Legal::Time::FormatUtc(0, ""), "");
}

TEST(LegalTime, ClocksCanBeReplaced) {
  const double before = Legal::Time::Monotonic();
  // Greater or equal, since two quick readings may be the same.
  EXPECT_GE(Legal::Time::Monotonic(), before);
  {
    // Replaces the wall clock only until the closing brace; the last check of the test relies on
    // the real one being back.
    legaltest::FixedNow now(1234);
    EXPECT_EQ(Legal::Time::Now(), 1234);
    Legal::Time::SetMonotonicFunction([] { return 42.5; });
    EXPECT_EQ(Legal::Time::Monotonic(), 42.5);
    // This replacement has no guard object, so it is taken out by hand. Otherwise later tests in
    // the same process would go on reading 42.5.
    Legal::Time::SetMonotonicFunction(nullptr);
  }
  EXPECT_GT(Legal::Time::Now(), 1700000000);
}

}  // namespace
