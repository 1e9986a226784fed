#pragma once
// How the CRM reads the configuration's and the game's JSON: members of objects only (any other
// value has none), the text of a scalar, and integers taken as 32-bit numbers. Nothing here throws,
// whatever the document holds.
#include <json/value.h>

#include <cstdint>
#include <string>

namespace crm {

// The member of an object; null when the value is not an object or has no such member.
const Json::Value* Member(const Json::Value& object, const char* name);
// An integer, unsigned integer, real, string or boolean.
bool IsScalar(const Json::Value& value);
// The text of a scalar: integers as the decimal form of the value taken as a signed 32-bit number,
// booleans "true" or "false", strings as they are; reals and everything else the empty text.
std::string ScalarText(const Json::Value& value);
// Integers wrapped to 32 bits, reals within the 32-bit range truncated, booleans 0 or 1; false with
// the output unchanged for anything else.
bool ToInt32(const Json::Value& value, std::int32_t& out);
// The value as compact JSON text on one line.
std::string CompactJson(const Json::Value& value);

}  // namespace crm

// Tracking parameters' text: integers in decimal, reals with six significant digits, strings as they
// are, booleans "true" or "false", anything else the empty text.
std::string JsonValueToText(const Json::Value& value);
