/*
 * Enciphers bytes and writes them as text, or reverses both steps, with one of three ciphers
 * picked by number. Encrypt runs the cipher and then the encoder; Decrypt decodes first and then
 * deciphers. RunAes and RunDes serve both directions through a flag, while XXTEA has one function
 * per direction, both using KeyWords. Each cipher builds its result in a local string and moves it
 * into out at the end, so a cipher that fails leaves out as it was.
 */
#include "Legal/Crypto.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "Legal/Encoding.h"
#include "core/PlatformConfig.h"
#include "sdkutils/Des.h"
#include "sdkutils/Xxtea.h"

namespace Legal::Crypto {
namespace {

constexpr std::size_t kXxteaKeySize = 16;
constexpr std::size_t kDesKeySize = 8;
constexpr std::size_t kAesKeySize = 32;
constexpr std::size_t kAesKeyWithIvSize = 48;
constexpr std::size_t kAesIvSize = 16;

// Reads the key as four little-endian words, whatever the host's byte order: bytes 01 02 03 04
// become 0x04030201. The caller must have checked the length, since bytes 0 to 15 are indexed here
// without a test.
void KeyWords(std::string_view key, std::uint32_t words[4]) {
  for (int i = 0; i < 4; ++i) {
    words[i] = 0;
    for (int b = 3; b >= 0; --b) {
      words[i] = (words[i] << 8) | static_cast<unsigned char>(key[static_cast<std::size_t>(4 * i + b)]);
    }
  }
}

std::int32_t RunAes(std::string_view input, std::string& out, std::string_view key, bool encrypt) {
  if (input.empty()) {
    out.clear();
    return kDone;
  }
  if (key.size() < kAesKeySize) return kBadKey;
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  // Only a length of exactly 48 carries its own IV. A 40-byte key also passes the check above, but
  // its IV is its first 16 bytes.
  const unsigned char* iv = key.size() == kAesKeyWithIvSize ? keyBytes + kAesKeySize : keyBytes;
  static_assert(kAesIvSize <= kAesKeySize);
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                &EVP_CIPHER_CTX_free);
  if (!context) return kOpenSslError;
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBytes, iv, encrypt ? 1 : 0) != 1) {
    return kOpenSslError;
  }
  // EVP_CipherUpdate takes an int length; feed the input in pieces that fit.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  // Padding adds at most one 16-byte block, and the second block is spare room for the cipher's
  // own buffering. A 16-byte input enciphers to 32 bytes in a buffer of 48; the resize below cuts
  // the rest.
  std::string result(input.size() + 2 * kAesIvSize, '\0');
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < input.size(); offset += kPiece) {
    const std::size_t length = std::min(kPiece, input.size() - offset);
    int produced = 0;
    if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(result.data()) + written, &produced,
                         reinterpret_cast<const unsigned char*>(input.data()) + offset,
                         static_cast<int>(length)) != 1) {
      return kOpenSslError;
    }
    // The context holds back incomplete blocks, so the write position advances by what was
    // produced, not by what was fed.
    written += static_cast<std::size_t>(produced);
  }
  int last = 0;
  // Enciphering, this writes the padded last block. Deciphering, it checks the padding, so a wrong
  // key or damaged text usually ends here, as kOpenSslError.
  if (EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(result.data()) + written, &last) != 1) {
    return kOpenSslError;
  }
  written += static_cast<std::size_t>(last);
  result.resize(written);
  out = std::move(result);
  return kDone;
}

// DES in ECB mode over the input zero-padded to whole blocks; deciphering strips the trailing
// zeros again.
std::int32_t RunDes(std::string_view input, std::string& out, std::string_view key, bool encrypt) {
  if (input.empty()) {
    out.clear();
    return kDone;
  }
  if (key.size() != kDesKeySize) return kBadKey;
  std::string data(input);
  // Rounds up to a multiple of 8: 5 bytes become 8, 8 stay 8 and 9 become 16.
  data.resize((data.size() + 7) / 8 * 8, '\0');
  std::string result;
  const bool ran = encrypt ? sdkutils::DesEcbEncrypt(key, data, result) : sdkutils::DesEcbDecrypt(key, data, result);
  if (!ran) return kOpenSslError;
  if (!encrypt) {
    // Padding and data look alike here, so zeros that ended the original text go too. For "AB" and
    // six zeros the last kept index is 1, giving 2 bytes; npos means nothing but zeros and gives
    // an empty result.
    const std::size_t kept = result.find_last_not_of('\0');
    result.resize(kept == std::string::npos ? 0 : kept + 1);
  }
  out = std::move(result);
  return kDone;
}

}  // namespace

std::string CacheKey() {
  const auto& key = kiv::PlatformConfig::Instance().legalCacheKey;
  return std::string(reinterpret_cast<const char*>(key.data()), key.size());
}

std::int32_t Xxtea(std::string_view input, std::string& out, std::string_view key) {
  if (key.size() != kXxteaKeySize) return kBadKey;
  if (input.empty()) {
    out.clear();
    return kDone;
  }
  std::uint32_t words[4];
  KeyWords(key, words);
  std::string result;
  if (sdkutils::XxteaEncrypt(std::string(input), result, words) != sdkutils::kXxteaDone) return kBadInput;
  out = std::move(result);
  return kDone;
}

std::int32_t XxteaDecrypt(std::string_view input, std::string& out, std::string_view key) {
  if (key.size() != kXxteaKeySize) return kBadKey;
  // Must come before the length check, which would refuse zero bytes: Xxtea turns empty input into
  // empty output, and this turns it back.
  if (input.empty()) {
    out.clear();
    return kDone;
  }
  // Encipherment only makes whole words, at least two of them.
  if (input.size() < 8 || input.size() % 4 != 0) return kBadInput;
  std::uint32_t words[4];
  KeyWords(key, words);
  std::string result;
  if (sdkutils::XxteaDecrypt(std::string(input), result, words) != sdkutils::kXxteaDone) return kBadInput;
  out = std::move(result);
  return kDone;
}

std::int32_t DesEcb(std::string_view input, std::string& out, std::string_view key) {
  return RunDes(input, out, key, true);
}

std::int32_t DesEcbDecrypt(std::string_view input, std::string& out, std::string_view key) {
  return RunDes(input, out, key, false);
}

std::int32_t EvpCipher(std::string_view input, std::string& out, std::string_view key) {
  return RunAes(input, out, key, true);
}

std::int32_t EvpDecrypt(std::string_view input, std::string& out, std::string_view key) {
  return RunAes(input, out, key, false);
}

std::int32_t Encrypt(std::string_view input, std::string& out, std::int32_t encoding, std::int32_t cipher,
                     std::string_view key) {
  std::string enciphered;
  std::int32_t status = kDone;
  switch (cipher) {
    case kXxtea:
      status = Xxtea(input, enciphered, key);
      break;
    case kDesEcb:
      status = DesEcb(input, enciphered, key);
      break;
    case kAes256Cbc:
      status = EvpCipher(input, enciphered, key);
      break;
    default:
      return kUnknownKind;
  }
  // Returns before the encoder runs, so a cipher failure leaves out untouched.
  if (status != kDone) return status;
  switch (Encoding::Encode(enciphered, out, encoding)) {
    case Encoding::kDone:
      return kDone;
    case Encoding::kUnknownKind:
      return kUnknownKind;
    default:
      return kBadInput;
  }
}

std::int32_t Decrypt(std::string_view input, std::string& out, std::int32_t encoding, std::int32_t cipher,
                     std::string_view key) {
  std::string decoded;
  const std::int32_t decodedStatus = Encoding::Decode(input, decoded, encoding);
  // An unknown encoding and an unknown cipher give the same status, but text that does not decode
  // gives kBadInput even when the cipher kind is unknown as well.
  if (decodedStatus == Encoding::kUnknownKind) return kUnknownKind;
  if (decodedStatus != Encoding::kDone) return kBadInput;
  switch (cipher) {
    case kXxtea:
      return XxteaDecrypt(decoded, out, key);
    case kDesEcb:
      return DesEcbDecrypt(decoded, out, key);
    case kAes256Cbc:
      return EvpDecrypt(decoded, out, key);
    default:
      return kUnknownKind;
  }
}

}  // namespace Legal::Crypto
