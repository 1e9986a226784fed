// The cache cipher: XXTEA padding and keys, the encoding around it, and the DES and AES kinds
// against OpenSSL used directly.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "sdkutils/Des.h"

namespace {

namespace crypto = Legal::Crypto;
namespace enc = Legal::Encoding;

// Sixteen bytes is the one key length XXTEA takes here: the tests cut it to 15 or extend it to 17
// to get kBadKey.
const std::string kKey16 = "0123456789abcdef";

// The cipher works on 4-byte words and needs at least two, so a text is filled with zeros to a
// multiple of 4 and to no less than 8 bytes. The original length is not kept, so decryption
// returns the filling too and callers must cope with trailing zeros.
TEST(LegalCrypto, XxteaPadsToWholeWordsAndGivesTheZerosBack) {
  struct Case {
    std::size_t length;
    std::size_t enciphered;
    std::size_t zeros;
  };
  // 9 bytes go up to 12 and return with 3 zeros; 4 bytes are a whole word already but still grow
  // to 8, the two-word minimum; 8 bytes need no filling.
  for (const Case c : {Case{1, 8, 7}, Case{8, 8, 0}, Case{9, 12, 3}, Case{4, 8, 4}, Case{13, 16, 3}}) {
    const std::string plain(c.length, 'p');
    std::string cipher;
    ASSERT_EQ(crypto::Xxtea(plain, cipher, kKey16), crypto::kDone);
    EXPECT_EQ(cipher.size(), c.enciphered) << c.length;
    EXPECT_NE(cipher.substr(0, c.length), plain);
    std::string back;
    ASSERT_EQ(crypto::XxteaDecrypt(cipher, back, kKey16), crypto::kDone);
    EXPECT_EQ(back, plain + std::string(c.zeros, '\0')) << c.length;
  }
}

// The order of the checks shows in the status: XXTEA with a bad key fails even on empty input,
// while DES and AES answer kDone for empty input whatever the key is.
TEST(LegalCrypto, KeyLengthsAndEmptyInputs) {
  const std::string key15 = kKey16.substr(0, 15);
  std::string out = "kept";
  // XXTEA looks at the key first, even for no input.
  EXPECT_EQ(crypto::Xxtea("", out, key15), crypto::kBadKey);
  EXPECT_EQ(crypto::XxteaDecrypt("", out, key15), crypto::kBadKey);
  EXPECT_EQ(crypto::Xxtea("abc", out, kKey16 + "x"), crypto::kBadKey);
  // All three refusals above returned before writing, so a caller's old output survives a bad key.
  EXPECT_EQ(out, "kept");
  // DES and AES give an empty output for no input before they look at the key.
  EXPECT_EQ(crypto::DesEcb("", out, "short"), crypto::kDone);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(crypto::DesEcbDecrypt("", out, "short"), crypto::kDone);
  EXPECT_EQ(crypto::EvpCipher("", out, "short"), crypto::kDone);
  EXPECT_EQ(crypto::EvpDecrypt("", out, "short"), crypto::kDone);
  // Seven bytes is one short of a DES key, and the 31 on the next line is one short of an AES-256
  // key. With input present, the key is now checked.
  EXPECT_EQ(crypto::DesEcb("x", out, "seven77"), crypto::kBadKey);
  EXPECT_EQ(crypto::EvpCipher("x", out, std::string(31, 'k')), crypto::kBadKey);
  EXPECT_EQ(crypto::Xxtea("", out, kKey16), crypto::kDone);
  EXPECT_TRUE(out.empty());
}

// Encryption yields multiples of 4 from 8 up. So 4 is refused although it is a whole word, and the
// other lengths are refused because they are not multiples of 4.
TEST(LegalCrypto, XxteaDecryptionRefusesLengthsEncryptionNeverMakes) {
  std::string out = "kept";
  for (const std::size_t length : {1u, 4u, 7u, 9u, 10u, 11u, 13u}) {
    EXPECT_EQ(crypto::XxteaDecrypt(std::string(length, 'c'), out, kKey16), crypto::kBadInput) << length;
  }
  EXPECT_EQ(out, "kept");
}

TEST(LegalCrypto, EncryptAndDecryptThroughTheEncodings) {
  // 5 bytes of JSON: 8 enciphered bytes, 12 base64 characters.
  std::string text;
  ASSERT_EQ(crypto::Encrypt("{\"a\"}", text, enc::kBase64, crypto::kXxtea, kKey16), crypto::kDone);
  // Base64 writes 4 characters for every 3 bytes begun: 8 bytes make 3 groups, hence 12.
  EXPECT_EQ(text.size(), 12u);
  std::string plain;
  ASSERT_EQ(crypto::Decrypt(text, plain, enc::kBase64, crypto::kXxtea, kKey16), crypto::kDone);
  // The explicit length 8 matters: without it the string would end at the first zero byte and the
  // three padding zeros would go unchecked.
  EXPECT_EQ(plain, std::string("{\"a\"}\0\0\0", 8));

  for (const std::int32_t cipher : {crypto::kXxtea, crypto::kDesEcb, crypto::kAes256Cbc}) {
    // Each cipher needs its own key length: 16 bytes for XXTEA, 8 for DES, and 48 for AES, which
    // holds the key and then the IV.
    const std::string key = cipher == crypto::kXxtea    ? kKey16
                            : cipher == crypto::kDesEcb ? "8bytekey"
                                                        : std::string(48, 'K');
    for (const std::int32_t encoding : {enc::kBase64, enc::kHex}) {
      SCOPED_TRACE("cipher " + std::to_string(cipher) + " encoding " + std::to_string(encoding));
      const std::string message = "{\"country\":\"CN\",\"age\":12}";
      std::string written;
      ASSERT_EQ(crypto::Encrypt(message, written, encoding, cipher, key), crypto::kDone);
      std::string read;
      ASSERT_EQ(crypto::Decrypt(written, read, encoding, cipher, key), crypto::kDone);
      EXPECT_EQ(read.substr(0, message.size()), message);
      // The 25-byte message comes back from XXTEA as 28 bytes, and from DES and AES as 25. The
      // search accepts both, since it finds nothing when the tail is all zeros or absent.
      EXPECT_EQ(read.find_first_not_of('\0', message.size()), std::string::npos);
    }
  }
}

TEST(LegalCrypto, StatusesOfTheWrappers) {
  std::string out = "kept";
  // Not base64: refused before the cipher runs.
  EXPECT_EQ(crypto::Decrypt("not base64!", out, enc::kBase64, crypto::kXxtea, kKey16), crypto::kBadInput);
  // The text is valid base64, so only the encoding number 2 can cause this refusal.
  EXPECT_EQ(crypto::Decrypt("QUJD", out, 2, crypto::kXxtea, kKey16), crypto::kUnknownKind);
  // This decodes to 8 bytes, a length XXTEA would accept, which leaves the cipher number 7 as the
  // reason.
  EXPECT_EQ(crypto::Decrypt("QUJDREVGR0g=", out, enc::kBase64, 7, kKey16), crypto::kUnknownKind);
  EXPECT_EQ(crypto::Encrypt("abc", out, enc::kBase64, 3, kKey16), crypto::kUnknownKind);
  EXPECT_EQ(crypto::Encrypt("abc", out, 2, crypto::kXxtea, kKey16), crypto::kUnknownKind);
  EXPECT_EQ(out, "kept");
  // No bytes: base64 leaves the text as it was; hexadecimal refuses.
  EXPECT_EQ(crypto::Encrypt("", out, enc::kBase64, crypto::kXxtea, kKey16), crypto::kDone);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(crypto::Encrypt("", out, enc::kHex, crypto::kXxtea, kKey16), crypto::kBadInput);
  // A 6-byte text decodes to a length XXTEA never makes.
  EXPECT_EQ(crypto::Decrypt("QUJDREVG", out, enc::kBase64, crypto::kXxtea, kKey16), crypto::kBadInput);
}

// Gives the reference ciphertext straight from OpenSSL. Key and IV go in as bare pointers, so the
// caller must supply 32 and 16 bytes; OpenSSL cannot notice shorter ones.
std::string DirectAes(const std::string& plain, const std::string& key, const std::string& iv) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // CBC padding adds at most one 16-byte block, so 32 spare bytes are enough. The real size is set
  // after the final call.
  std::string out(plain.size() + 32, '\0');
  int length = 0;
  int last = 0;
  EXPECT_EQ(EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                               reinterpret_cast<const unsigned char*>(iv.data())),
            1);
  EXPECT_EQ(EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                              reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())),
            1);
  // The final call appends the padded last block behind what the update wrote, hence the offset by
  // length.
  EXPECT_EQ(EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + length, &last), 1);
  EVP_CIPHER_CTX_free(context);
  out.resize(static_cast<std::size_t>(length + last));
  return out;
}

// Only a key of exactly 48 bytes carries its own IV, in bytes 32 to 47. Keys of 32, 40 or 52 bytes
// use their first 16 bytes as the IV, and what follows byte 32 is ignored.
TEST(LegalCrypto, AesTakesItsIvFromA48ByteKeyElseFromTheKeysStart) {
  std::string key48;
  // Multiplying by 7 gives 48 different byte values (byte 0 is 1, byte 32 is 225), so an IV taken
  // from the wrong place changes the ciphertext.
  for (int i = 0; i < 48; ++i) key48.push_back(static_cast<char>(i * 7 + 1));
  const std::string plain = "sixteen bytes!!!";  // one whole block: a second one of padding follows
  struct Case {
    std::string key;
    std::string iv;
  };
  const std::vector<Case> cases = {
      {key48, key48.substr(32, 16)},
      {key48.substr(0, 32), key48.substr(0, 16)},
      {key48.substr(0, 40), key48.substr(0, 16)},
      {key48 + "more", key48.substr(0, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key of " + std::to_string(c.key.size()) + " bytes");
    std::string ours;
    ASSERT_EQ(crypto::EvpCipher(plain, ours, c.key), crypto::kDone);
    EXPECT_EQ(ours.size(), 32u);
    EXPECT_EQ(ours, DirectAes(plain, c.key.substr(0, 32), c.iv));
    std::string back;
    ASSERT_EQ(crypto::EvpDecrypt(ours, back, c.key), crypto::kDone);
    EXPECT_EQ(back, plain);
  }
  // A wrong key shows as a padding failure.
  std::string cipher;
  ASSERT_EQ(crypto::EvpCipher(plain, cipher, key48), crypto::kDone);
  std::string out = "kept";
  std::string otherKey = key48;
  // Byte 0 belongs to the AES key and not to the IV of a 48-byte key, so the whole deciphered text
  // is garbled, padding included.
  otherKey[0] ^= 1;
  const std::int32_t status = crypto::EvpDecrypt(cipher, out, otherKey);
  if (status == crypto::kDone) {
    EXPECT_NE(out, plain);  // a wrong key can, rarely, still end in valid padding
  } else {
    EXPECT_EQ(status, crypto::kOpenSslError);
  }
}

TEST(LegalCrypto, DesPadsWithZerosAndStripsThemAll) {
  const std::string key = "Lk4#vQ9r";
  // Thirteen letters and spaces plus two zeros of its own; the length 15 keeps those zeros in the
  // string. Padding adds a third, and decryption strips all three, so a text's own trailing zeros
  // are lost.
  const std::string plain = std::string("ends in zeros\0\0", 15);
  std::string cipher;
  ASSERT_EQ(crypto::DesEcb(plain, cipher, key), crypto::kDone);
  EXPECT_EQ(cipher.size(), 16u);
  // The same blocks as the DES helper gives for the zero-padded text.
  std::string direct;
  // The helper is handed a whole number of blocks, so the sixteenth byte is added by hand.
  ASSERT_TRUE(sdkutils::DesEcbEncrypt(key, plain + std::string(1, '\0'), direct));
  EXPECT_EQ(cipher, direct);
  std::string back;
  ASSERT_EQ(crypto::DesEcbDecrypt(cipher, back, key), crypto::kDone);
  EXPECT_EQ(back, "ends in zeros");
  // A text of zero bytes only comes back empty; a ragged input is padded before deciphering.
  ASSERT_EQ(crypto::DesEcb(std::string(8, '\0'), cipher, key), crypto::kDone);
  ASSERT_EQ(crypto::DesEcbDecrypt(cipher, back, key), crypto::kDone);
  EXPECT_TRUE(back.empty());
  EXPECT_EQ(crypto::DesEcbDecrypt(cipher.substr(0, 5), back, key), crypto::kDone);
}

TEST(LegalCrypto, TheCacheKeyIsTheConfiguredSixteenBytes) {
  EXPECT_EQ(crypto::CacheKey().size(), 16u);
  std::string text;
  ASSERT_EQ(crypto::Encrypt("{}", text, enc::kBase64, crypto::kXxtea, crypto::CacheKey()), crypto::kDone);
  std::string back;
  ASSERT_EQ(crypto::Decrypt(text, back, enc::kBase64, crypto::kXxtea, crypto::CacheKey()), crypto::kDone);
  // Only the first two bytes are compared, because "{}" is filled to 8 bytes and returns with six
  // zeros behind it.
  EXPECT_EQ(back.substr(0, 2), "{}");
}

}  // namespace
