/*
 * Checks the codec's Base64, URL escaping, digests and XXTEA against fixed vectors, OpenSSL and
 * the SDK's own cipher. The helpers at the top turn the codec's buffer calls into functions from
 * string to string, so most cases can stand as tables of input and expected output. Refused calls
 * are tested with prefilled buffers, where a stray write would show.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sdkutils/Xxtea.h"
#include "vtwebtools/Codec.h"

namespace {

namespace Codec = vtwebtools::Codec;

// The text is taken by value and appended to, so a case can start from existing characters. The
// codec's result is dropped: a refused call shows as unchanged text.
std::string Encode(const std::string& bytes, std::string out = {}, std::uint64_t width = 0) {
  Codec::EncodeBase64(bytes.data(), bytes.size(), out, width);
  return out;
}

std::string Decode(const std::string& text, bool lenient) {
  // The size must be asked for with the same mode as the decoding, because the modes count
  // differently. For "Z" the buffer is empty, its pointer may be null, and the result is an empty
  // string.
  std::vector<std::uint8_t> buffer(Codec::GetDecodedBase64Size(text, lenient));
  const std::uint64_t n = Codec::DecodeBase64(text, buffer.data(), buffer.size(), lenient);
  return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string RandomBytes(std::size_t n, std::uint32_t seed) {
  // The standard fixes this generator's sequence for a given seed, so a failing buffer comes back
  // the same on every run and platform.
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

std::string Md5Hex(const std::string& bytes) {
  // 16 digest bytes make 32 digits, plus the terminator. "(refused)" can't equal any digest, so a
  // refusal fails the comparison visibly.
  char out[33] = {};
  if (!Codec::GenerateMD5Hex(bytes.data(), bytes.size(), out)) return "(refused)";
  return out;
}

std::string Sha256Hex(const std::string& bytes) {
  char out[65] = {};
  if (!Codec::GenerateSHA256Hex(bytes.data(), bytes.size(), out)) return "(refused)";
  return out;
}

std::string EvpHex(const std::string& bytes, const EVP_MD* md) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, md, nullptr);
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first and in upper case, as the codec writes it: the byte 0xBA becomes "BA".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

TEST(CodecBase64, EncodesTheRfcVectors) {
  // One to six bytes meet each remainder of three twice. The last case passes its length, as its
  // zero byte would otherwise end the string early; its bits 111111 111111 111000 000000 give
  // "//4A".
  const struct {
    std::string bytes, text;
  } cases[] = {{"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(Decode(c.text, false), c.bytes) << c.text;
    EXPECT_EQ(Decode(c.text, true), c.bytes) << c.text;
  }
  // Appends to what the text held; zero bytes or no bytes append nothing and are refused.
  EXPECT_EQ(Encode("foo", "x:"), "x:Zm9v");
  std::string out = "kept";
  EXPECT_FALSE(Codec::EncodeBase64("abc", 0, out, 0));
  EXPECT_FALSE(Codec::EncodeBase64Core(nullptr, 3, out, 0));
  EXPECT_EQ(out, "kept");
}

TEST(CodecBase64, BreaksLinesAcrossTheWholeText) {
  // The width counts characters already in the text but not the breaks themselves. With "ab" in
  // front and width 4, the first break therefore comes after only two new characters. Width 0
  // means no breaks.
  const struct {
    std::string before, bytes;
    std::uint64_t width;
    std::string expected;
  } cases[] = {
      {"ab", "foobar", 4, "abZm\r\n9vYm\r\nFy"},  // ten characters: 4, 4 and 2
      {"", "foobar", 4, "Zm9v\r\nYmFy"},          // exactly eight: one break, none at the end
      {"", "foobar", 8, "Zm9vYmFy"},
      {"", "foobar", 3, "Zm9\r\nvYm\r\nFy"},
      {"", "foobar", 2147483647, "Zm9vYmFy"},
      {"", "foobar", 0, "Zm9vYmFy"},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.bytes, c.before, c.width), c.expected) << c.width;
}

TEST(CodecBase64, DecodesStrictAndLenientTexts) {
  // Each character carries six bits and only whole bytes count: six characters hold 36 bits, so 4
  // bytes; five hold 30, so 3; one holds 6, so none.
  const struct {
    std::string text;
    bool lenient;
    std::uint64_t size;
    std::string bytes;
  } cases[] = {
      {"Zm9vYmFy", false, 6, "foobar"},
      {"Zm9vYg", false, 4, "foob"},  // padding is optional
      {"Zm9vYg==", false, 4, "foob"},
      {"AAAA", false, 3, std::string(3, '\0')},
      {"AAA=", false, 2, std::string(2, '\0')},
      {"AA==", false, 1, std::string(1, '\0')},
      {"Z", false, 0, ""},  // a single leftover character gives nothing
      {"====", false, 0, ""},
      {"Zm9vY", false, 3, "foo"},
      {"Zm9v\r\nYmFy", true, 6, "foobar"},  // lenient: characters outside the alphabet are skipped
      {" Z m 9 v ", true, 3, "foo"},
      {"Zm=9v", true, 3, "foo"},
      {"!!!", true, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Codec::GetDecodedBase64Size(c.text, c.lenient), c.size) << c.text;
    EXPECT_EQ(Decode(c.text, c.lenient), c.bytes) << c.text;
  }
  // Strict mode does not validate: a stray character still decodes, to the expected size.
  EXPECT_EQ(Decode("Zm9v!mFy", false).size(), 6u);
  // Only the first group is compared: "Zm9v" decodes on its own, while the bytes made from "!mFy"
  // are left open.
  EXPECT_EQ(Decode("Zm9v!mFy", false).substr(0, 3), "foo");
}

TEST(CodecBase64, NeverWritesPastTheBuffer) {
  std::uint8_t buffer[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  // A buffer that is too small is refused as a whole, not filled as far as it goes, so even the
  // first byte keeps its 0xEE.
  EXPECT_EQ(Codec::DecodeBase64("Zm9vYmFy", buffer, 5, false), 0u);  // needs 6
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(Codec::DecodeBase64("Zm9vYmFy", nullptr, 8, false), 0u);
  EXPECT_EQ(Codec::DecodeBase64Buffer(nullptr, 4, buffer, 8, false), 0u);
  EXPECT_EQ(Codec::DecodeBase64("", buffer, 8, false), 0u);
  // An exact fit is accepted, and the byte after it stays untouched: no terminator is added.
  EXPECT_EQ(Codec::DecodeBase64("Zm9vYmFy", buffer, 6, false), 6u);
  EXPECT_EQ(buffer[6], 0xEE);
}

TEST(CodecBase64, RoundTripsRandomBuffers) {
  for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 63u, 64u, 65u, 1000u, 4099u}) {
    const std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n));
    const std::string text = Encode(bytes);
    // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(Decode(text, false), bytes) << n;
    // From 63 bytes on the text is longer than 76 characters (84 for 63) and contains line breaks,
    // which only the lenient mode skips.
    EXPECT_EQ(Decode(Encode(bytes, "", 76), true), bytes) << n;
  }
}

TEST(CodecUrl, PercentEncodesEverythingButUnreservedCharacters) {
  const struct {
    std::string in, out;
  } cases[] = {{"a b", "a%20b"},
               {"a/b", "a%2Fb"},
               {"~-._", "~-._"},
               {"\xC3\xA9", "%C3%A9"},
               {"a+b=c&d", "a%2Bb%3Dc%26d"},
               {"AZaz09", "AZaz09"},
               {std::string("\0\x7f", 2), "%00%7F"}};
  for (const auto& c : cases) {
    // The "q=" in front shows that the result is appended and that existing text isn't escaped
    // again, while a '=' in the input becomes "%3D".
    std::string out = "q=";
    EXPECT_TRUE(Codec::EncodeUrlRFC3986(c.in, out));
    EXPECT_EQ(out, "q=" + c.out);
  }
}

// The digest tests run on the processor's SHA extensions (where present) and on the portable rounds.
class CodecDigests : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Codec::AllowHardwareSha(GetParam()); }
  // Runs even when an assertion has failed, so a portable run can't leave the setting behind for
  // later tests.
  void TearDown() override { Codec::AllowHardwareSha(true); }
};

INSTANTIATE_TEST_SUITE_P(HardwareAndPortable, CodecDigests, ::testing::Bool());

TEST_P(CodecDigests, MatchThePublishedVectors) {
  // The last two inputs, 62 and 80 bytes, need a second 64-byte block; the others fit in one with
  // their padding.
  const struct {
    std::string in, md5;
  } md5[] = {{"a", "0CC175B9C0F1B6A831C399E269772661"},
             {"abc", "900150983CD24FB0D6963F7D28E17F72"},
             {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
             {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
             {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
             {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
              "57EDF4A22BE3C955AC49DA2E2107B67A"}};
  for (const auto& c : md5) EXPECT_EQ(Md5Hex(c.in), c.md5) << c.in;

  // The 56-byte message leaves no room for the padding's marker and 8-byte length, so it takes a
  // second block. The million bytes fill exactly 15625 blocks, leaving the padding a block of its
  // own.
  const struct {
    std::string in, sha;
  } sha[] = {{"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
             {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
              "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
             {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"}};
  for (const auto& c : sha) EXPECT_EQ(Sha256Hex(c.in), c.sha) << c.in.size();

  // Zero bytes, or nowhere to write, are refused and nothing is written.
  char out[64];
  // '#' is no hex digit, so any written digit would show. The array has no terminator, which is
  // why it is compared by length.
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_FALSE(Codec::GenerateMD5Hex("x", 0, out));
  EXPECT_FALSE(Codec::GenerateSHA256Hex("x", 0, out));
  EXPECT_FALSE(Codec::GenerateSHA256Hex(nullptr, 1, out));
  EXPECT_FALSE(Codec::GenerateMD5Hex("x", 1, nullptr));
  EXPECT_EQ(std::string(out, 64), std::string(64, '#'));
}

TEST_P(CodecDigests, AgreeWithOpenSslOnRandomBuffers) {
  // Lengths around the block and padding boundaries, and a large one.
  for (std::size_t n : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 100003u}) {
    // 55 bytes are the most that fit one block with padding: 55 + 1 + 8 = 64. 56 spill into a
    // second, and 119 and 120 repeat this one block later.
    const std::string bytes = RandomBytes(n, 7u * static_cast<std::uint32_t>(n));
    EXPECT_EQ(Md5Hex(bytes), EvpHex(bytes, EVP_md5())) << n;
    EXPECT_EQ(Sha256Hex(bytes), EvpHex(bytes, EVP_sha256())) << n;
  }
  // Fed in uneven pieces, the SHA-256 state gives the same digest.
  const std::string bytes = RandomBytes(777, 3);
  Codec::SHA256State state;
  Codec::SHA256Init(state);
  // The position moves by the old step before the next is computed: 1, 4, 13, 40, 24, 73. The
  // pieces thus end at 1, 5, 18, 58 and 82, crossing the block boundary at 64 in mid-piece. A step
  // is never 0, so the loop ends.
  for (std::size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 % 97 + 1) {
    const std::size_t n = std::min(step, bytes.size() - at);
    Codec::SHA256Update(state, reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, n);
  }
  std::uint8_t digest[32];
  Codec::SHA256Final(state, digest);
  char hex[65] = {};
  // Each call writes two digits and a terminator that the next call overwrites; the last one lands
  // in hex[64].
  for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02X", digest[i]);
  EXPECT_EQ(hex, EvpHex(bytes, EVP_sha256()));
}

TEST(CodecXxtea, FollowsItsSizeRules) {
  const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::string nine = "ninebytes";
  std::uint8_t out[16];
  std::fill(std::begin(out), std::end(out), 0xEE);

  // Seven bytes are refused although they would pad to 8: the length before padding is what
  // counts.
  EXPECT_FALSE(Codec::EncryptXXTEA("sevenby", 7, out, sizeof out, key));
  EXPECT_FALSE(Codec::EncryptXXTEA(nine.data(), 9, out, 8, key));  // needs 12
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_FALSE(Codec::EncryptXXTEA(nine.data(), 9, out, 16, nullptr));
  ASSERT_TRUE(Codec::EncryptXXTEA(nine.data(), 9, out, sizeof out, key));
  EXPECT_EQ(out[12], 0xEE);  // 12 bytes written, no more
  EXPECT_NE(std::string(reinterpret_cast<char*>(out), 9), nine);

  std::uint8_t back[12];
  EXPECT_FALSE(Codec::DecryptXXTEA(out, 10, back, sizeof back, key));  // not a multiple of 4
  EXPECT_FALSE(Codec::DecryptXXTEA(out, 12, back, 11, key));
  EXPECT_FALSE(Codec::DecryptXXTEA(out, 0, back, 12, key));
  ASSERT_TRUE(Codec::DecryptXXTEA(out, 12, back, sizeof back, key));
  // Decryption returns the padded 12 bytes, not 9. The original length isn't restored, so a caller
  // has to keep it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 12), nine + std::string(3, '\0'));

  // Sizes round up to a multiple of 4. The largest multiple in 64 bits stays as it is; anything
  // above would wrap, and 0 is returned instead.
  const struct {
    std::uint64_t count, size;
  } sizes[] = {
      {0, 0}, {1, 4}, {4, 4}, {7, 8}, {9, 12}, {~std::uint64_t{0} - 3, ~std::uint64_t{0} - 3}, {~std::uint64_t{0}, 0}};
  for (const auto& s : sizes) EXPECT_EQ(Codec::GetEncryptedXXTEASize(s.count), s.size) << s.count;
}

TEST(CodecXxtea, MatchesTheSdkCipherAndWorksInPlace) {
  // The same key as the bytes below, read as little-endian words: 1, 2, 3, 4 become 0x04030201.
  // Any other order would give a different cipher text.
  const std::uint32_t words[4] = {0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x100F0E0Du};
  const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (std::size_t n : {8u, 9u, 12u, 13u, 100u, 1001u}) {
    const std::string plain = RandomBytes(n, static_cast<std::uint32_t>(n) + 11);
    std::string sdk;
    ASSERT_EQ(sdkutils::XxteaEncrypt(plain, sdk, words), sdkutils::kXxteaDone);
    std::string buffer = plain;
    // Makes room for the padding before encrypting in place: 9 bytes grow to 12, 1001 to 1004.
    // Without it the output would not fit.
    buffer.resize(Codec::GetEncryptedXXTEASize(n));
    ASSERT_TRUE(Codec::EncryptXXTEA(buffer.data(), n, buffer.data(), buffer.size(), key));
    EXPECT_EQ(buffer, sdk) << n;
    ASSERT_TRUE(Codec::DecryptXXTEA(buffer.data(), buffer.size(), buffer.data(), buffer.size(), key));
    EXPECT_EQ(buffer.substr(0, n), plain);
    EXPECT_EQ(buffer.substr(n), std::string(buffer.size() - n, '\0'));
  }
}

}  // namespace
