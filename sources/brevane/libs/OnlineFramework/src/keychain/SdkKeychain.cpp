#include "keychain/SdkKeychain.h"

#include "keychain/ShareKeychainStore.h"

namespace sdkutils {
namespace {
int StoreCode(int code) { return code >= 1 && code <= 6 ? code : kKeychainDone; }
}  // namespace

int KeychainSet(const char* name, const char* value) {
  if (!name || !value) return kKeychainMissingArgument;
  return StoreCode(ShareKeychainStore::Instance().Write(name, value, true));
}

int KeychainDelete(const char* name) {
  if (!name) return kKeychainMissingArgument;
  return StoreCode(ShareKeychainStore::Instance().Remove(name, true));
}

}  // namespace sdkutils
