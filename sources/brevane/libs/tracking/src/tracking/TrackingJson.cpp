#include "tracking/TrackingJson.h"

#include <cstring>

namespace vtotv3 {

rapidjson::CrtAllocator& JsonAllocator() {
  static rapidjson::CrtAllocator allocator;
  return allocator;
}

std::string CompactJson(const JsonValue& value) {
  rapidjson::GenericStringBuffer<rapidjson::UTF8<>, rapidjson::CrtAllocator> buffer;
  rapidjson::Writer<decltype(buffer), rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool NestsDeeperThan(std::string_view text, std::size_t depth) {
  std::size_t open = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++open > depth) return true;
    } else if ((c == ']' || c == '}') && open > 0) {
      --open;
    }
  }
  return false;
}

void ReplaceMember(JsonValue& object, const std::string& name, JsonValue& value) {
  if (!object.IsObject()) return;
  const JsonValue key(rapidjson::StringRef(name.data(), name.size()));
  JsonValue::MemberIterator found = object.FindMember(key);
  if (found != object.MemberEnd()) {
    object.RemoveMember(found);
    // Text from outside may hold a name twice; the one left keeps its place and value.
    if (object.FindMember(key) != object.MemberEnd()) return;
  }
  JsonValue ownName(name.data(), static_cast<rapidjson::SizeType>(name.size()), JsonAllocator());
  if (value.IsString()) {
    JsonValue copy(value.GetString(), value.GetStringLength(), JsonAllocator());
    object.AddMember(ownName, copy, JsonAllocator());
  } else {
    object.AddMember(ownName, value, JsonAllocator());
  }
}

std::string StringMember(const JsonValue& object, const char* name) {
  if (!object.IsObject()) return std::string();
  JsonValue::ConstMemberIterator found = object.FindMember(name);
  if (found == object.MemberEnd() || !found->value.IsString()) return std::string();
  const char* text = found->value.GetString();
  return std::string(text, strnlen(text, found->value.GetStringLength()));
}

}  // namespace vtotv3
