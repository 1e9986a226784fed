/*
 * Looks up members by key and copies a value out only after checking its type, since RapidJSON's
 * getters require the matching type.
 */
#include "OfflineItemsV2/object/JsonMembers.h"

#include "text/Json.h"

bool ReadJsonText(const rapidjson::Value& object, const char* key, std::string& out) {
  const auto member = object.FindMember(key);
  if (member == object.MemberEnd() || !member->value.IsString()) return false;
  // The explicit length keeps a text with embedded NUL characters whole.
  out.assign(member->value.GetString(), member->value.GetStringLength());
  return true;
}

bool ReadJsonInt(const rapidjson::Value& object, const char* key, std::int32_t& out) {
  const auto member = object.FindMember(key);
  if (member == object.MemberEnd() || !member->value.IsInt()) return false;
  out = member->value.GetInt();
  return true;
}

const char* JsonTypeName(const rapidjson::Value& value) {
  // The order must follow RapidJSON's Type enum, from kNullType at 0 to kNumberType at 6, because
  // the type is the index.
  static const char* const kNames[] = {"null", "false", "true", "object", "array", "string", "number"};
  const int type = static_cast<int>(value.GetType());
  return type >= 0 && type < 7 ? kNames[type] : "unknown";
}
