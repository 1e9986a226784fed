#pragma once
// The catalogue records' member reads: a member of a JSON object taken only when it is there with
// the expected type, so each record decides what a missing member costs.
#include <cstdint>
#include <string>

#include <rapidjson/fwd.h>

// The text of `key` into out; false (out untouched) when the member is missing or no string.
bool ReadJsonText(const rapidjson::Value& object, const char* key, std::string& out);
// Only integers that fit int32: fractions and larger numbers are not; out untouched on false.
bool ReadJsonInt(const rapidjson::Value& object, const char* key, std::int32_t& out);
// The type name of a JSON value in the parser's order ("null" ... "number"), for messages.
const char* JsonTypeName(const rapidjson::Value& value);
