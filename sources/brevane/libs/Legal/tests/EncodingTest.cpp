// Bytes as base64 or hexadecimal text and back, MD5 and the request signature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Legal/Encoding.h"

namespace {

namespace enc = Legal::Encoding;

TEST(LegalEncoding, Base64EncodeTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"f", "Zg=="},
                                                                  {"fo", "Zm8="},
                                                                  {"foo", "Zm9v"},
                                                                  {"foob", "Zm9vYg=="},
                                                                  {"fooba", "Zm9vYmE="},
                                                                  {"foobar", "Zm9vYmFy"},
                                                                  {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [bytes, text] : cases) {
    std::string out;
    EXPECT_EQ(enc::Encode(bytes, out, enc::kBase64), enc::kDone);
    EXPECT_EQ(out, text);
    std::string back;
    EXPECT_EQ(enc::FromBase64(text, back), enc::kDone);
    EXPECT_EQ(back, bytes);
  }
  // No bytes: the out text stays as it was.
  std::string untouched = "kept";
  EXPECT_EQ(enc::ToBase64("", untouched), enc::kDone);
  EXPECT_EQ(untouched, "kept");
}

TEST(LegalEncoding, Base64DecodeTable) {
  struct Case {
    std::string text;
    std::int32_t result;
    std::string bytes;  // what is appended
  };
  const std::vector<Case> cases = {
      {"Zm9v\n", enc::kFailed, "foo"},  // a line break without "=": fails after the whole group
      {"Zm8=\n", enc::kDone, "fo"},     // a "=" ends the reading before the line break
      {"Zg", enc::kDone, "f"},          // a 2-character tail without padding
      {"Zg==", enc::kDone, "f"},
      {"Zm8", enc::kDone, "fo"},             // a 3-character tail
      {"Zm9vY", enc::kDone, "foo"},          // a single last character gives nothing
      {"Zm 9v", enc::kFailed, ""},           // a space inside
      {"Zm9v=garbage!", enc::kDone, "foo"},  // nothing after the first "=" is read
      {"", enc::kDone, ""},
      {"====", enc::kDone, ""},
      {"Z\xc3\xa9", enc::kFailed, ""},
  };
  for (const Case& c : cases) {
    std::string out = ">";
    EXPECT_EQ(enc::Decode(c.text, out, enc::kBase64), c.result) << c.text;
    EXPECT_EQ(out, ">" + c.bytes) << c.text;
  }
}

TEST(LegalEncoding, HexTable) {
  std::string out;
  EXPECT_EQ(enc::Encode(std::string("\x4a\x0f"), out, enc::kHex), enc::kDone);
  EXPECT_EQ(out, "4A0F");
  out = "kept";
  EXPECT_EQ(enc::Encode("", out, enc::kHex), enc::kFailed);
  EXPECT_EQ(out, "kept");

  struct Case {
    std::string text;
    std::int32_t result;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"4A0F", enc::kDone, "\x4a\x0f"}, {"4a0f", enc::kDone, "\x4a\x0f"},
      {"4AF", enc::kFailed, ""},                                     // odd length
      {"", enc::kFailed, ""},           {"g1", enc::kDone, "\x01"},  // a letter beyond "f" counts as 0
      {"1z", enc::kDone, "\x10"},       {"FF00", enc::kDone, std::string("\xff\x00", 2)},
  };
  for (const Case& c : cases) {
    std::string bytes;
    EXPECT_EQ(enc::FromHex(c.text, bytes), c.result) << c.text;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
}

TEST(LegalEncoding, AnUnknownKindIsRefusedBothWays) {
  std::string out = "kept";
  EXPECT_EQ(enc::Encode("abc", out, 2), enc::kUnknownKind);
  EXPECT_EQ(out, "kept");
  std::string bytes;
  EXPECT_EQ(enc::Decode("abc", bytes, 2), enc::kUnknownKind);
  EXPECT_EQ(enc::Decode("abc", bytes, -1), enc::kUnknownKind);
  EXPECT_TRUE(bytes.empty());
}

std::string LowerHex(const std::string& bytes) {
  std::string text;
  EXPECT_EQ(enc::Encode(bytes, text, enc::kHex), enc::kDone);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TEST(LegalEncoding, Md5OfTheRfc1321Vectors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) {
    const std::string bytes = enc::Md5(text);
    ASSERT_EQ(bytes.size(), 16u) << text;
    EXPECT_EQ(LowerHex(bytes), digest) << text;
  }
}

TEST(LegalEncoding, SignIsTheUpperCaseHexDigestOfExactlyTheText) {
  EXPECT_EQ(enc::Sign("abc", enc::kHex), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(enc::Sign("", enc::kHex), "D41D8CD98F00B204E9800998ECF8427E");
  const std::string query = "age=12&country=CN&time=1700000000secret";
  const std::string signature = enc::Sign(query, enc::kHex);
  EXPECT_EQ(signature.size(), 32u);
  EXPECT_EQ(signature.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(enc::Sign(query, enc::kHex), signature);
  EXPECT_NE(enc::Sign(query + " ", enc::kHex), signature);
  EXPECT_EQ(enc::Sign("abc", enc::kBase64), "kAFQmDzST7DWlj99KOF/cg==");
}

}  // namespace
