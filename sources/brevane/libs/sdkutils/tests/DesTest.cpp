// Single DES in ECB mode: the textbook answer, keys that differ only in parity bits, independent
// blocks, round trips and the refused lengths.
#include <gtest/gtest.h>

#include <string>

#include "sdkutils/Des.h"

namespace {

std::string Bytes(std::initializer_list<unsigned> values) {
  std::string bytes;
  for (unsigned value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

const std::string kKey = Bytes({0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1});
const std::string kPlain = Bytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef});
const std::string kCipher = Bytes({0x85, 0xe8, 0x13, 0x54, 0x0f, 0x0a, 0xb4, 0x05});

TEST(DesTest, KnownAnswerAndItsInverse) {
  std::string out;
  ASSERT_TRUE(sdkutils::DesEcbEncrypt(kKey, kPlain, out));
  EXPECT_EQ(out, kCipher);
  ASSERT_TRUE(sdkutils::DesEcbDecrypt(kKey, kCipher, out));
  EXPECT_EQ(out, kPlain);
  // The low bit of every key byte is parity: flipping them all changes nothing.
  std::string flipped = kKey;
  for (char& c : flipped) c = static_cast<char>(c ^ 1);
  ASSERT_TRUE(sdkutils::DesEcbEncrypt(flipped, kPlain, out));
  EXPECT_EQ(out, kCipher);
}

TEST(DesTest, BlocksAreEncipheredOnTheirOwnAndRoundTrip) {
  std::string out;
  ASSERT_TRUE(sdkutils::DesEcbEncrypt(kKey, kPlain + kPlain, out));
  EXPECT_EQ(out, kCipher + kCipher);
  const std::string text("ascii key, twenty-four bytes of text......", 40);
  std::string back;
  ASSERT_TRUE(sdkutils::DesEcbEncrypt("k3y!tExt", text, out));
  EXPECT_NE(out, text);
  ASSERT_TRUE(sdkutils::DesEcbDecrypt("k3y!tExt", out, back));
  EXPECT_EQ(back, text);
  ASSERT_TRUE(sdkutils::DesEcbEncrypt(kKey, "", out));
  EXPECT_TRUE(out.empty());
}

TEST(DesTest, LengthsOtherThanWholeBlocksAndShortKeysAreRefused) {
  std::string out = "stale";
  for (std::size_t length : {1u, 7u, 9u, 12u}) {
    EXPECT_FALSE(sdkutils::DesEcbEncrypt(kKey, std::string(length, 'a'), out)) << length;
    EXPECT_TRUE(out.empty());
    out = "stale";
    EXPECT_FALSE(sdkutils::DesEcbDecrypt(kKey, std::string(length, 'a'), out)) << length;
    EXPECT_TRUE(out.empty());
  }
  EXPECT_FALSE(sdkutils::DesEcbEncrypt("short", kPlain, out));
  EXPECT_FALSE(sdkutils::DesEcbEncrypt("nine byte", kPlain, out));
}

}  // namespace
