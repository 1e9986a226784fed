#include "online-client/identity/UserDefaults.h"

#include <cstring>
#include <vector>

#include "online-client/identity/SecureStorageManager.h"
#include "ios/UserDefaults.h"

namespace UserDefaults {

int SetString(const char* key, const char* value) {
  if (!key || !value) return SecureStorageManager::kStorageMissingArgument;
  return ios::UserDefaultsSetBytes(key, value, std::strlen(value)) ? SecureStorageManager::kStorageDone
                                                                   : SecureStorageManager::kStorageNoUserDefaults;
}

std::string GetString(const char* key) {
  if (!key) return {};
  std::vector<std::uint8_t> bytes;
  if (!ios::UserDefaultsGetBytes(key, bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

int Remove(const char* key) {
  if (!key) return SecureStorageManager::kStorageMissingArgument;
  ios::UserDefaultsRemove(kiv::String(key));
  // The store reports nothing of its own; a key still there could not be removed.
  return ios::UserDefaultsHasKey(kiv::String(key)) ? SecureStorageManager::kStorageNoUserDefaults
                                                   : SecureStorageManager::kStorageDone;
}

}  // namespace UserDefaults
