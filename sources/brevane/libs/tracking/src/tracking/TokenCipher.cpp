#include "tracking/TokenCipher.h"

#include "core/PlatformConfig.h"
#include "sdkutils/Base64.h"
#include "sdkutils/Xxtea.h"

namespace vtotv3 {

void TokenCipher::DeriveKey(std::uint32_t key[4]) const {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::uint32_t g = gameId_;
  const std::uint32_t rotated = (g << 13) | (g >> 19);
  key[0] = g + config.trackingTokenKeyOffsets[0];
  key[1] = (g * config.trackingTokenKeyMultiplier) ^ config.trackingTokenKeyOffsets[1];
  key[2] = rotated + config.trackingTokenKeyOffsets[2];
  key[3] = ~g ^ config.trackingTokenKeyOffsets[3];
}

bool TokenCipher::Encrypt(const std::string& plain, std::string& output) const {
  std::uint32_t key[4];
  DeriveKey(key);
  std::string cipher;
  const int result = sdkutils::XxteaEncrypt(plain, cipher, key);
  for (std::uint32_t& word : key) word = 0;
  if (result != sdkutils::kXxteaDone) return false;
  output = sdkutils::Base64Encode(cipher);
  return true;
}

bool TokenCipher::Decrypt(const std::string& enciphered, std::string& output) const {
  std::string cipher;
  if (sdkutils::Base64Decode(enciphered, cipher) != sdkutils::kBase64Done) return false;
  if (cipher.empty()) {
    output.clear();
    return true;
  }
  // Encipherment makes whole words, at least two of them.
  if (cipher.size() % 4 != 0 || cipher.size() < 8) return false;
  std::uint32_t key[4];
  DeriveKey(key);
  std::string plain;
  const int result = sdkutils::XxteaDecrypt(cipher, plain, key);
  for (std::uint32_t& word : key) word = 0;
  if (result != sdkutils::kXxteaDone) return false;
  while (!plain.empty() && plain.back() == '\0') plain.pop_back();
  for (const char c : plain) {
    if (static_cast<unsigned char>(c) < 32) return false;
  }
  output = std::move(plain);
  return true;
}

}  // namespace vtotv3
