#pragma once
// The cipher of what the compliance library keeps on the device (its configuration cache and user
// record): bytes enciphered, then written as text by an encoding kind (Encoding.h), and back. The
// library itself uses XXTEA with base64 and its built-in key; DES-ECB and AES-256-CBC are offered
// beside it. The cipher hides the files' contents from a casual look; the files' privacy comes from
// their modes.
#include <cstdint>
#include <string>
#include <string_view>

namespace Legal::Crypto {

enum CipherKind : std::int32_t { kXxtea = 0, kDesEcb = 1, kAes256Cbc = 2 };

// Statuses of every function here.
enum Status : std::int32_t {
  kDone = 0,
  kBadInput = 1,      // the text cannot be decoded or deciphered, or the encoder refused the bytes
  kBadKey = 2,        // the key's length does not suit the cipher
  kOpenSslError = 3,  // a step of OpenSSL failed
  kUnknownKind = 4,   // a cipher or encoding kind other than those defined
};

// The library's 16-byte key (kiv::PlatformConfig::legalCacheKey). Never logged.
std::string CacheKey();

std::int32_t Encrypt(std::string_view input, std::string& out, std::int32_t encoding, std::int32_t cipher,
                     std::string_view key);
// Replaces out with the deciphered bytes; the text is decoded before the cipher kind is looked at.
std::int32_t Decrypt(std::string_view input, std::string& out, std::int32_t encoding, std::int32_t cipher,
                     std::string_view key);

// XXTEA, key of exactly 16 bytes (checked first). The input is padded with zero bytes to a
// multiple of 4, at least 8; no length is kept, so deciphering gives the zero bytes back. Input to
// decipher must be a multiple of 4 and at least 8 bytes long (else kBadInput).
std::int32_t Xxtea(std::string_view input, std::string& out, std::string_view key);
std::int32_t XxteaDecrypt(std::string_view input, std::string& out, std::string_view key);
// DES-ECB, key of exactly 8 bytes, zero padding to whole blocks; deciphering strips every trailing
// zero byte. An empty input gives an empty output before the key is looked at.
std::int32_t DesEcb(std::string_view input, std::string& out, std::string_view key);
std::int32_t DesEcbDecrypt(std::string_view input, std::string& out, std::string_view key);
// AES-256-CBC with PKCS#7 padding. The key is its first 32 bytes; the IV is bytes 32 to 47 of a
// 48-byte key, otherwise the key's first 16 bytes. An empty input gives an empty output before
// the key is looked at.
std::int32_t EvpCipher(std::string_view input, std::string& out, std::string_view key);
std::int32_t EvpDecrypt(std::string_view input, std::string& out, std::string_view key);

}  // namespace Legal::Crypto
