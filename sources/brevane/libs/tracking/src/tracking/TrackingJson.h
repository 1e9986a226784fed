#pragma once
// The JSON documents of tracking events and packages: RapidJSON on the plain heap allocator, so the
// memory of a replaced or removed member goes back at once and values move freely between the
// documents of values, events and packages (they all share the one stateless allocator).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/Json.h"

namespace vtotv3 {

using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<>, rapidjson::CrtAllocator>;
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::CrtAllocator, rapidjson::CrtAllocator>;

// The one allocator every tracking document and value uses; it holds no state.
rapidjson::CrtAllocator& JsonAllocator();

// The compact JSON text of a value (no spaces or line breaks). Numbers that JSON cannot write (a NaN
// or an infinite real) end the text where they stand.
std::string CompactJson(const JsonValue& value);
// The same text in place of the buffer's content.
void WriteCompactJson(const JsonValue& value, std::vector<std::uint8_t>& buffer);

// Member replacement of events and packages: removes one member of that name (the last member
// moves into its place) and, unless another member of that name remains, appends the name with the
// value. A string value is copied; any other value is moved in and the caller's value is left
// null. Nothing happens when the object is not an object.
void ReplaceMember(JsonValue& object, const std::string& name, JsonValue& value);

// The value of an object's member, or null when the object is not an object or has no such member.
const JsonValue* FindMemberValue(const JsonValue& object, std::string_view name);
JsonValue* FindMemberValue(JsonValue& object, std::string_view name);

// The text of a string member of an object, up to its first NUL; empty when the object is not an
// object or the member is absent or not a string.
std::string StringMember(const JsonValue& object, const char* name);

}  // namespace vtotv3
