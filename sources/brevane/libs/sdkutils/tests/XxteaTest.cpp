// XXTEA: known answers, round trips, padding lengths and the result codes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sdkutils/Xxtea.h"

namespace {

// The cipher as first published (Wheeler and Needham's btea), kept here as the reference: n > 1
// enciphers n words, n < -1 deciphers -n words.
void ReferenceBtea(std::uint32_t* v, int n, const std::uint32_t key[4]) {
  // The macro below reads y, z, sum, p, e and key as they stand where it is used, so the order of
  // the assignments around it is part of the cipher.
  const std::uint32_t delta = 0x9e3779b9;
  std::uint32_t y, z, sum;
  unsigned p, rounds, e;
#define REF_MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))
  if (n > 1) {
    // Short texts get more rounds: 2 words take 6 + 26 = 32, 41 words take 6 + 1 = 7.
    rounds = 6 + 52 / n;
    sum = 0;
    z = v[n - 1];
    do {
      sum += delta;
      e = (sum >> 2) & 3;
      for (p = 0; p < static_cast<unsigned>(n - 1); p++) {
        y = v[p + 1];
        z = v[p] += REF_MX;
      }
      y = v[0];
      // The loop has left p at n - 1, which the macro needs to pick the key word for this last
      // step.
      z = v[n - 1] += REF_MX;
    } while (--rounds);
  } else if (n < -1) {
    n = -n;
    rounds = 6 + 52 / n;
    // Deciphering starts from the sum that enciphering ended with, wrapped to 32 bits, and counts
    // it down by delta.
    sum = rounds * delta;
    y = v[0];
    do {
      e = (sum >> 2) & 3;
      for (p = n - 1; p > 0; p--) {
        z = v[p - 1];
        y = v[p] -= REF_MX;
      }
      z = v[n - 1];
      y = v[0] -= REF_MX;
      sum -= delta;
    } while (--rounds);
  }
#undef REF_MX
}

// Puts the low byte first by shifting, whatever the byte order of the machine: 0x01234567 becomes
// the bytes 67 45 23 01.
std::string WordsToBytes(const std::vector<std::uint32_t>& words) {
  std::string s;
  for (std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(w >> (8 * i));
  }
  return s;
}

const std::uint32_t kKey[4] = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};

TEST(Xxtea, KnownAnswerForZeroKeyAndZeroBlock) {
  const std::uint32_t zeroKey[4] = {0, 0, 0, 0};
  std::string out;
  ASSERT_EQ(sdkutils::XxteaEncrypt(std::string(8, '\0'), out, zeroKey), sdkutils::kXxteaDone);
  EXPECT_EQ(out, WordsToBytes({0x053704abu, 0x575d8c80u}));
}

TEST(Xxtea, MatchesTheReferenceCipherOnRandomWords) {
  std::mt19937 rng(42);
  for (int round = 0; round < 100; ++round) {
    // Between 2 and 41 words, as the reference does nothing for a single word. Whole words also
    // keep padding out of the comparison.
    const int n = 2 + static_cast<int>(rng() % 40);
    std::uint32_t key[4];
    for (auto& k : key) k = static_cast<std::uint32_t>(rng());
    std::vector<std::uint32_t> words(n);
    for (auto& w : words) w = static_cast<std::uint32_t>(rng());
    const std::string plain = WordsToBytes(words);

    std::vector<std::uint32_t> expected = words;
    ReferenceBtea(expected.data(), n, key);
    std::string cipher;
    ASSERT_EQ(sdkutils::XxteaEncrypt(plain, cipher, key), 0);
    EXPECT_EQ(cipher, WordsToBytes(expected));

    // Deciphers the expected words in place, so the two checks below hold the library against the
    // reference's decipherment and against the plain text.
    ReferenceBtea(expected.data(), -n, key);
    std::string back;
    ASSERT_EQ(sdkutils::XxteaDecrypt(cipher, back, key), 0);
    EXPECT_EQ(back, WordsToBytes(expected));
    EXPECT_EQ(back, plain);
  }
}

TEST(Xxtea, PadsToWholeWordsAndAtLeastEightBytes) {
  struct Case {
    std::size_t in, out;
  };
  // The size is rounded up to a multiple of four, with eight as the least: 5 becomes 8, 9 becomes
  // 12.
  for (Case c : {Case{1, 8}, Case{4, 8}, Case{5, 8}, Case{8, 8}, Case{9, 12}, Case{12, 12}, Case{13, 16}}) {
    std::string plain;
    for (std::size_t i = 0; i < c.in; ++i) plain += static_cast<char>('a' + i);
    std::string cipher, back;
    ASSERT_EQ(sdkutils::XxteaEncrypt(plain, cipher, kKey), 0);
    EXPECT_EQ(cipher.size(), c.out) << c.in;
    ASSERT_EQ(sdkutils::XxteaDecrypt(cipher, back, kKey), 0);
    // Deciphering does not strip the zero padding, so a caller who needs the exact length has to
    // keep it elsewhere.
    EXPECT_EQ(back, plain + std::string(c.out - c.in, '\0')) << c.in;
  }
}

TEST(Xxtea, TrailingBytesOutsideWholeWordsStayAsTheyAre) {
  std::string cipher;
  ASSERT_EQ(sdkutils::XxteaEncrypt("0123456789abcdef", cipher, kKey), 0);
  std::string back;
  // 18 bytes hold four whole words, which are deciphered, and two bytes over, which are copied.
  ASSERT_EQ(sdkutils::XxteaDecrypt(cipher + "xy", back, kKey), 0);
  EXPECT_EQ(back, std::string("0123456789abcdef") + "xy");
}

TEST(Xxtea, WrongKeyGivesGarbageOfTheSameLength) {
  std::string cipher, back;
  ASSERT_EQ(sdkutils::XxteaEncrypt("secret message", cipher, kKey), 0);
  const std::uint32_t other[4] = {1, 2, 3, 4};
  // The cipher carries no check of its own: a wrong key still returns the done code, and only the
  // content tells.
  ASSERT_EQ(sdkutils::XxteaDecrypt(cipher, back, other), 0);
  EXPECT_EQ(back.size(), cipher.size());
  // The 14 characters were padded to 16 bytes, so only the first 14 are compared.
  EXPECT_NE(back.substr(0, 14), "secret message");
}

TEST(Xxtea, ResultCodes) {
  std::string same = "abcdefgh";
  EXPECT_EQ(sdkutils::XxteaEncrypt(same, same, kKey), sdkutils::kXxteaSameObject);
  EXPECT_EQ(sdkutils::XxteaDecrypt(same, same, kKey), sdkutils::kXxteaSameObject);
  EXPECT_EQ(same, "abcdefgh");

  std::string out = "stale";
  EXPECT_EQ(sdkutils::XxteaEncrypt("", out, kKey), sdkutils::kXxteaDone);
  EXPECT_EQ(out, "");
  out = "stale";
  EXPECT_EQ(sdkutils::XxteaDecrypt("", out, kKey), sdkutils::kXxteaDone);
  EXPECT_EQ(out, "");

  // Shorter than any enciphered text: refused instead of dividing by a zero word count.
  for (std::size_t n = 1; n < 8; ++n) {
    // Set anew for each length, so that the check below proves the output was emptied this time.
    out = "stale";
    EXPECT_EQ(sdkutils::XxteaDecrypt(std::string(n, 'z'), out, kKey), sdkutils::kXxteaTooShort) << n;
    EXPECT_EQ(out, "");
  }
}

}  // namespace
