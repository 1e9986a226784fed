// Base64, UUID texts and number texts.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sdkutils/Base64.h"
#include "sdkutils/Numbers.h"
#include "sdkutils/Uuid.h"

namespace {

// The prefixes of "foobar" go through the three endings a text can have: one byte left over gives
// two padding signs, two give one, and a full group gives none. The last row covers bytes above
// 0x7f: ff fe fd splits into the six-bit values 63, 63, 59 and 61, which read "//79".
TEST(Base64, EncodeTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
  };
  for (const auto& [plain, text] : cases) EXPECT_EQ(sdkutils::Base64Encode(plain), text) << plain;
}

TEST(Base64, RoundTripOfRandomBytes) {
  // The fixed seed makes a failing run repeat with the same bytes.
  std::mt19937 rng(3);
  for (int n = 0; n < 64; ++n) {
    std::string bytes(n, '\0');
    for (auto& c : bytes) c = static_cast<char>(rng());
    const std::string text = sdkutils::Base64Encode(bytes);
    // Output comes in whole groups of four: n = 1 gives 3 / 3 * 4 = 4 and n = 4 gives 6 / 3 * 4 =
    // 8.
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    std::string back;
    ASSERT_EQ(sdkutils::Base64Decode(text, back), sdkutils::kBase64Done);
    EXPECT_EQ(back, bytes);
  }
}

TEST(Base64, DecodeResultCodes) {
  struct Case {
    std::string text;
    int code;
    std::string bytes;  // when done
  };
  // The length is judged before the characters: "Zm9v\n" has five characters and gives 2 in spite
  // of its line break, while "Zm9vYm\nA" has eight and gives 3.
  const Case cases[] = {
      {"Zm9v", 0, "foo"}, {"Zm8=", 0, "fo"}, {"Zg==", 0, "f"}, {"", 0, ""},       {"Zm9", 2, ""},
      {"Zm9vY", 2, ""},   {"Zm 9", 3, ""},   {"Zm9-", 3, ""},  {"Zm9v\n", 2, ""}, {"Zm9vYm\nA", 3, ""},
  };
  for (const auto& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(sdkutils::Base64Decode(c.text, out), c.code) << c.text;
    // With a nonzero code the output must keep its former content, so a caller's old value
    // survives a refused text.
    EXPECT_EQ(out, c.code == 0 ? c.bytes : "untouched") << c.text;
  }
  std::string same = "Zm9v";
  EXPECT_EQ(sdkutils::Base64Decode(same, same), sdkutils::kBase64SameObject);
  EXPECT_EQ(sdkutils::Base64Decode(same, same), sdkutils::kBase64SameObject);
  std::string out;
  EXPECT_EQ(sdkutils::Base64Decode("Zm9vYmFy", out), 0);
  EXPECT_EQ(out, "foobar");
}

TEST(Base64, UncheckedDecodeStopsAtPaddingOrForeignCharacter) {
  EXPECT_EQ(sdkutils::Base64DecodeUnchecked("Zm9vYmFy"), "foobar");
  EXPECT_EQ(sdkutils::Base64DecodeUnchecked("Zm9vYg==Zm9v"), "foob");
  EXPECT_EQ(sdkutils::Base64DecodeUnchecked("Zm9v YmFy"), "foo");
  EXPECT_EQ(sdkutils::Base64DecodeUnchecked("Zm9vYmE"), "fooba");  // final group of 3
  EXPECT_EQ(sdkutils::Base64DecodeUnchecked("Zm9vY"), "foo");      // a lone character carries nothing
}

TEST(Uuid, Texts) {
  // Upper and lower case digits are mixed, since both are accepted.
  const std::string good = "0123abcd-EF45-6789-aBcD-0123456789ef";
  EXPECT_TRUE(sdkutils::IsUuidText(good));
  const std::string refused[] = {
      "0123abcdEF456789aBcD0123456789ef",       // hyphens removed: 32 characters
      "0123abcd-EF45-6789-aBcD-0123456789e",    // 35
      "0123abcd-EF45-6789-aBcD-0123456789eff",  // 37
      "0123abcdXEF45-6789-aBcD-0123456789ef",   // hyphen missing at 8
      "0123abcd-EF45-6789-aBcD-0123456789eg",   // not hexadecimal
      "0123abc--EF45-6789-aBcD-0123456789ef",   // hyphen where a digit belongs
  };
  for (const auto& t : refused) EXPECT_FALSE(sdkutils::IsUuidText(t)) << t;
}

TEST(Uuid, ToWords) {
  std::uint32_t w[4] = {7, 7, 7, 7};
  ASSERT_EQ(sdkutils::UuidToWords("0123abcd-EF45-6789-aBcD-0123456789ef", w), sdkutils::kUuidDone);
  EXPECT_EQ(w[0], 0x0123abcdu);
  // The hyphens drop out and the 32 digits are cut into eights, so this word joins two groups of
  // the text, EF45 and 6789.
  EXPECT_EQ(w[1], 0xEF456789u);
  EXPECT_EQ(w[2], 0xaBcD0123u);
  EXPECT_EQ(w[3], 0x456789efu);
  std::uint32_t untouched[4] = {7, 7, 7, 7};
  EXPECT_EQ(sdkutils::UuidToWords("0123abcdEF456789aBcD0123456789ef", untouched), sdkutils::kUuidNotUuid);
  EXPECT_EQ(untouched[0], 7u);
}

TEST(Numbers, DecimalDigits) {
  // Zero counts as one digit. The rows sit on both sides of a power of ten, where a count is
  // easily off by one, and end at the largest 64-bit value.
  const std::pair<std::uint64_t, int> cases[] = {
      {0, 1},
      {9, 1},
      {10, 2},
      {99, 2},
      {100, 3},
      {10000000000000ull, 14},
      {9999999999999ull, 13},
      {10000000000000000000ull, 20},
      {18446744073709551615ull, 20},
  };
  for (auto [v, d] : cases) EXPECT_EQ(sdkutils::DecimalDigits(v), d) << v;
}

TEST(Numbers, IntToString) {
  EXPECT_EQ(sdkutils::IntToString(0), "0");
  EXPECT_EQ(sdkutils::IntToString(-42), "-42");
  EXPECT_EQ(sdkutils::IntToString(2147483647), "2147483647");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int.
  EXPECT_EQ(sdkutils::IntToString(-2147483647 - 1), "-2147483648");
}

}  // namespace
