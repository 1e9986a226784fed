#pragma once
// Readers of the JSON documents the CRM manager hands to the framework's listeners. The documents
// come from the CRM configuration (outside bytes): a member on a path is taken only where every
// step is an object, and a switch only when it is a boolean, a number or null; any other kind is
// skipped, never converted.
#include <json/value.h>

#include <initializer_list>
#include <optional>

namespace onlineframework {

// The member at the end of the path of member names, or null when a step is missing or is not an
// object (null counts as an object without members).
const Json::Value* FindPath(const Json::Value& root, std::initializer_list<const char*> path);
// The boolean value of a switch: a boolean, a number (not 0) or null (false); none for texts,
// arrays and objects.
std::optional<bool> SwitchValue(const Json::Value& value);
// The switch at the end of the path, as SwitchValue reads it; none when the path does not lead
// to one.
std::optional<bool> SwitchAt(const Json::Value& root, std::initializer_list<const char*> path);

}  // namespace onlineframework
