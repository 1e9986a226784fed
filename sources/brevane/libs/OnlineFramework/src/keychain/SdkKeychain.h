#pragma once
// The SDK's keychain shortcuts: items in the shared scope of the keychain store.
namespace sdkutils {

enum KeychainResult : int { kKeychainDone = 0, kKeychainMissingArgument = 2 };

// 2 when the name or the value is missing; otherwise the store's code when it is 1 to 6, else 0.
int KeychainSet(const char* name, const char* value);
// 2 when the name is missing; otherwise the store's code when it is 1 to 6, else 0.
int KeychainDelete(const char* name);

}  // namespace sdkutils
