#pragma once
// The user-defaults store: small byte blobs under text keys, kept as one file per key in the
// "userdefaults" folder of the preferences folder. A key is encoded into its file name so that no
// key can name a path: every byte other than A-Z, a-z, 0-9, '_' and '-' becomes %XX, and the name
// starts with 'k' (so the empty key has a file too). Each write replaces the file atomically.
#include <cstdint>
#include <string>
#include <vector>

namespace ios {

// The file name of a key; "" when the key is too long to be stored.
std::string EncodeUserDefaultsKey(const std::string& key);
// The folder that holds the store (inside the preferences folder).
std::string UserDefaultsFolder();

bool UserDefaultsSetBytes(const std::string& key, const void* data, std::uint64_t size);
bool UserDefaultsGetBytes(const std::string& key, std::vector<std::uint8_t>& out);
bool UserDefaultsHasKey(const std::string& key);
// Removes the value (nothing to remove is fine); true.
bool UserDefaultsRemove(const std::string& key);

}  // namespace ios
