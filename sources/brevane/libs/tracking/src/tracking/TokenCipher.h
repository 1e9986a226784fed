#pragma once
// vtotv3::TokenCipher: how the tracking SDK keeps the player's access token at rest (token files,
// packages, crash backups): XXTEA over the token's bytes, zero-padded, written as base64 text. Each
// call derives the key from the game id by a fixed rule whose constants are built-in keys of
// kiv::PlatformConfig, mixed with the installation's token key: 16 random bytes made once and kept
// in the keychain (application scope, kInstallationKeyName), so that nothing compiled into the
// program reads a stored token. Without a keychain to keep that key the derived key alone is used
// (logged once). The files that hold the token are still private (0600 in a 0700 folder).
#include <cstdint>
#include <string>

namespace vtotv3 {

class TokenCipher {
 public:
  static constexpr const char* kInstallationKeyName = "vtotv3_token_key";

  explicit TokenCipher(std::uint32_t gameId) : gameId_(gameId) {}

  // True when output holds the enciphered form; an empty token gives an empty output.
  bool Encrypt(const std::string& plain, std::string& output) const;
  // True when output holds the token. False, with output unchanged, for a text that is not
  // base64 of whole cipher words (length, characters, fewer than 8 bytes) or whose deciphered
  // token holds a byte below 32 (another key, or damage). Trailing zero bytes are dropped.
  bool Decrypt(const std::string& enciphered, std::string& output) const;

 private:
  void DeriveKey(std::uint32_t key[4]) const;

  std::uint32_t gameId_;
};

}  // namespace vtotv3
