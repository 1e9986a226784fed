#pragma once
// The cloud saves' table of contents: JSON text whose root holds "TOC", an object mapping each
// save's key to its entry ("Date" decimal seconds, "Description", "TavikFileKey", "VTUID" Base64 of
// the uploader's 16 bytes, "Version"), written compactly with members in name order. The text comes
// from the cloud, so every member is checked for its type before it is used.
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Online/SaveGame/CloudSave.h"

namespace savegame {

// 0 with the parsed root; -13 when the text does not parse, its root is no object or lacks "TOC",
// or "TOC" is neither an object nor null.
std::int32_t ParseToc(std::string_view text, Json::Value& root);

// One save per entry in key order, for the account type; an entry that is no object or has no
// text "VTUID" is dropped, but every entry counts.
void ListToc(const Json::Value& root, std::int32_t accountType, std::int32_t& count,
             std::vector<std::unique_ptr<CloudSave>>& list);

// Puts the save into the table: a new slot "$savegamelib.objects.key<n + 1>" while there are at
// most four entries and the quota is not 0, else the entry with the smallest date (the later key
// among equals) is reused; an entry with neither a key text nor a name is never reused. The slot's
// key is appended to the save's keys. -126 (nothing changed) when the table is empty and remaining
// is below 1, or when no entry can be reused; else 0.
std::int32_t PlaceSave(Json::Value& root, std::int64_t remaining, CloudSave& save);

// A "Date" text: the number formed by its leading decimal digits as a 32-bit value, whatever the
// text's length; 0 when it does not begin with a digit or is no text.
std::int64_t ReadDate(const Json::Value& value);

// Up to the first 16 bytes of a Base64 text as a user identifier (missing bytes zero).
NyraDeviceId IdentifierOf(const std::string& base64);

}  // namespace savegame
