#pragma once
// The user-defaults store: small byte blobs under text keys, kept as one file per key in the
// "userdefaults" folder of the preferences folder. A key is encoded into its file name so that no
// key can name a path: every byte other than A-Z, a-z, 0-9, '_' and '-' becomes %XX, and the name
// starts with 'k' (so the empty key has a file too). Each write replaces the file atomically. The
// store keeps identities: its folder is 0700 and its files 0600, and the first use of the folder in
// a process narrows what an earlier run left open to others.
#include <cstdint>
#include <string>
#include <vector>

#include "core/KivString.h"

namespace kiv {
class IStream;
}

namespace ios {

// Stores the stream's whole content under the key; true when the store was written.
bool UserDefaultsSetData(kiv::IStream& stream, const kiv::String& key);
// Writes the bytes stored under the key into the stream (which must be writable); false for a
// missing key or when the stream did not take every byte.
bool UserDefaultsGetData(kiv::IStream& stream, const kiv::String& key);
bool UserDefaultsHasKey(const kiv::String& key);
// Removes the value (nothing to remove is fine); true.
bool UserDefaultsRemove(const kiv::String& key);

// The file name of a key; "" when the key is too long to be stored.
std::string EncodeUserDefaultsKey(const std::string& key);
// The folder that holds the store (inside the preferences folder).
std::string UserDefaultsFolder();

bool UserDefaultsSetBytes(const std::string& key, const void* data, std::uint64_t size);
bool UserDefaultsGetBytes(const std::string& key, std::vector<std::uint8_t>& out);

}  // namespace ios
