#pragma once
// Texts in the application's user defaults (the engine's store in the preferences folder). Each
// change is written at once. Results are SecureStorageManager's codes: 0, 1 when the preferences
// folder cannot be written, 2 for a null key or value.
#include <string>

namespace UserDefaults {

int SetString(const char* key, const char* value);
// The stored text, or the empty text (also for a null key).
std::string GetString(const char* key);
int Remove(const char* key);

}  // namespace UserDefaults
