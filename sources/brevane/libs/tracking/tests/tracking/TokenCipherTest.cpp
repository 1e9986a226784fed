// The token cipher: round trips over every short length, the refusals of the base64 check, trailing
// zero bytes lost, and keys that differ by game id.
#include <gtest/gtest.h>

#include <string>

#include "core/PlatformConfig.h"
#include "keychain/ShareKeychainStore.h"
#include "testkit/TempDir.h"
#include "tracking/TokenCipher.h"

namespace {

using vtotv3::TokenCipher;

// Successive lengths matter because base64 pads by the length's remainder modulo 3; 0 to 40 runs
// through each remainder many times.
TEST(TokenCipherTest, RoundTripsEveryLengthUpToForty) {
  const TokenCipher cipher(1001);
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string token;
    // Characters stay between '!' (33) and 'z' (122), so no token ends in a zero byte, which would
    // not come back. At i = 13, 91 % 90 = 1 gives '"'.
    for (std::size_t i = 0; i < length; ++i) token.push_back(static_cast<char>('!' + (i * 7) % 90));
    std::string enciphered;
    ASSERT_TRUE(cipher.Encrypt(token, enciphered)) << length;
    // An empty token enciphers to an empty text. It needs its own branch, since find("") answers 0
    // and the check for the token showing through would fail.
    if (length > 0) {
      EXPECT_EQ(enciphered.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                std::string::npos);
      EXPECT_EQ(enciphered.size() % 4, 0u);
      EXPECT_EQ(enciphered.find(token), std::string::npos) << "the token shows through: " << length;
    } else {
      EXPECT_TRUE(enciphered.empty());
    }
    // The old content shows that Decrypt replaces the output, also when the result is empty.
    std::string back = "stale";
    ASSERT_TRUE(cipher.Decrypt(enciphered, back)) << length;
    EXPECT_EQ(back, token) << length;
  }
}

TEST(TokenCipherTest, TrailingZeroBytesAreLost) {
  const TokenCipher cipher(7);
  std::string enciphered;
  // The explicit length 9 keeps the two zero bytes; built from the literal alone, the string would
  // end after "abc,def".
  ASSERT_TRUE(cipher.Encrypt(std::string("abc,def\0\0", 9), enciphered));
  std::string back;
  ASSERT_TRUE(cipher.Decrypt(enciphered, back));
  EXPECT_EQ(back, "abc,def");
}

TEST(TokenCipherTest, RefusesTextsThatAreNoCipherText) {
  const TokenCipher cipher(7);
  std::string good;
  ASSERT_TRUE(cipher.Encrypt("account,token-text", good));
  // Each text breaks one rule. Swapping the first character keeps the length a multiple of 4, so
  // only the alphabet can refuse it. The last two are well-formed base64 and fail on their decoded
  // size, 3 and 6 bytes.
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {good.substr(0, good.size() - 1), "length not a multiple of 4"},
      {"-" + good.substr(1), "'-' is not in the alphabet"},
      {"_" + good.substr(1), "'_' is not in the alphabet"},
      {"QUJD", "three bytes are no cipher words"},
      {"QUJDREVG", "six bytes are no whole words"},
  };
  for (const auto& c : cases) {
    // A refused text must leave the caller's string as it was.
    std::string out = "untouched";
    EXPECT_FALSE(cipher.Decrypt(c.text, out)) << c.why;
    EXPECT_EQ(out, "untouched") << c.why;
  }
}

TEST(TokenCipherTest, AnotherGameIdCannotReadTheToken) {
  const TokenCipher mine(1001);
  const TokenCipher theirs(1002);
  const std::string token = "4f2a9c,eyJhbGciOiJIUzI1NiJ9.payload.signature";
  std::string a, b;
  ASSERT_TRUE(mine.Encrypt(token, a));
  ASSERT_TRUE(theirs.Encrypt(token, b));
  EXPECT_NE(a, b);
  // Both refusals share this string, so the one comparison at the end covers both.
  std::string out = "untouched";
  EXPECT_FALSE(theirs.Decrypt(a, out));
  EXPECT_FALSE(mine.Decrypt(b, out));
  EXPECT_EQ(out, "untouched");
}

// A stored token reads back only with this installation's key: neither the rule compiled into
// the program alone nor another installation reads it.
TEST(TokenCipherTest, OnlyThisInstallationReadsItsTokens) {
  testkit::TempDir dir;
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::string saved = config.keychain;
  const std::string token = "4f2a9c,eyJhbGciOiJIUzI1NiJ9.payload.signature";
  config.keychain = dir.Str() + "/keychain";
  // Built once and kept through the keychain changes below: the same object must stop reading its
  // own text, so the key cannot be fixed at construction.
  const TokenCipher cipher(1001);
  std::string mine;
  ASSERT_TRUE(cipher.Encrypt(token, mine));
  // Encrypting in the fresh folder is enough to have a 32-byte installation key stored there.
  EXPECT_EQ(ShareKeychainStore::Instance().ReadLocal(TokenCipher::kInstallationKeyName).size(), 32u);
  std::string out;
  ASSERT_TRUE(cipher.Decrypt(mine, out));
  EXPECT_EQ(out, token);
  config.keychain = dir.Str() + "/another";
  out = "untouched";
  EXPECT_FALSE(cipher.Decrypt(mine, out)) << "another installation";
  config.keychain = "";
  EXPECT_FALSE(cipher.Decrypt(mine, out)) << "the built-in rule alone";
  EXPECT_EQ(out, "untouched");
  config.keychain = saved;
}

}  // namespace
