#include "tracking/TokenCipher.h"

#include <atomic>
#include <map>
#include <mutex>

#include "core/PlatformConfig.h"
#include "keychain/ShareKeychainStore.h"
#include "tracking/Log.h"
#include "sdkutils/Base64.h"
#include "sdkutils/Xxtea.h"

namespace vtotv3 {
namespace {

// The installation's token key, read once per keychain folder (tests change the folder).
std::string InstallationKey() {
  static std::mutex* lock = new std::mutex();
  static auto* keys = new std::map<std::string, std::string>();
  const std::string folder = kiv::PlatformConfig::Instance().keychain;
  std::lock_guard<std::mutex> hold(*lock);
  const auto found = keys->find(folder);
  if (found != keys->end()) return found->second;
  std::string key = ShareKeychainStore::Instance().InstallationKey(TokenCipher::kInstallationKeyName, 16, false);
  if (key.empty()) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
      VTOTv3::Log("[Manager]: (!) no keychain keeps the token key: the token is enciphered with the derived key", 2);
    return key;  // not kept: a keychain that comes later is asked again
  }
  keys->emplace(folder, key);
  return key;
}

}  // namespace

void TokenCipher::DeriveKey(std::uint32_t key[4]) const {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::uint32_t g = gameId_;
  const std::uint32_t rotated = (g << 13) | (g >> 19);
  key[0] = g + config.trackingTokenKeyOffsets[0];
  key[1] = (g * config.trackingTokenKeyMultiplier) ^ config.trackingTokenKeyOffsets[1];
  key[2] = rotated + config.trackingTokenKeyOffsets[2];
  key[3] = ~g ^ config.trackingTokenKeyOffsets[3];
  const std::string installation = InstallationKey();
  if (installation.size() != 16) return;
  for (std::size_t i = 0; i < 4; ++i) {
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b)
      word |= static_cast<std::uint32_t>(static_cast<unsigned char>(installation[i * 4 + b])) << (8 * b);
    key[i] ^= word;
  }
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
