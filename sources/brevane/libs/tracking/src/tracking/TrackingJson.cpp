#include "tracking/TrackingJson.h"

#include <cstring>
#include <utility>

namespace vtotv3 {

rapidjson::CrtAllocator& JsonAllocator() {
  static rapidjson::CrtAllocator allocator;
  return allocator;
}

namespace {

// The writer's output straight into a container of bytes.
template <typename Container>
struct ContainerStream {
  using Ch = char;
  void Put(char c) { bytes.push_back(static_cast<typename Container::value_type>(c)); }
  void Flush() {}
  Container& bytes;
};

template <typename Container>
void WriteCompact(const JsonValue& value, Container& bytes) {
  bytes.clear();
  ContainerStream<Container> stream{bytes};
  rapidjson::Writer<ContainerStream<Container>, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator> writer(
      stream);
  value.Accept(writer);
}

}  // namespace

std::string CompactJson(const JsonValue& value) {
  std::string text;
  WriteCompact(value, text);
  return text;
}

void WriteCompactJson(const JsonValue& value, std::vector<std::uint8_t>& buffer) { WriteCompact(value, buffer); }

const JsonValue* FindMemberValue(const JsonValue& object, std::string_view name) {
  if (!object.IsObject()) return nullptr;
  const JsonValue key(rapidjson::StringRef(name.data(), name.size()));
  JsonValue::ConstMemberIterator found = object.FindMember(key);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

JsonValue* FindMemberValue(JsonValue& object, std::string_view name) {
  return const_cast<JsonValue*>(FindMemberValue(std::as_const(object), name));
}

void ReplaceMember(JsonValue& object, const std::string& name, JsonValue& value) {
  if (!object.IsObject()) return;
  const JsonValue key(rapidjson::StringRef(name.data(), name.size()));
  // Text from outside may hold a name twice: then the one left keeps its place and value.
  if (object.RemoveMember(key) && FindMemberValue(object, name) != nullptr) return;
  JsonValue ownName(name.data(), static_cast<rapidjson::SizeType>(name.size()), JsonAllocator());
  if (value.IsString()) {
    JsonValue copy(value.GetString(), value.GetStringLength(), JsonAllocator());
    object.AddMember(ownName, copy, JsonAllocator());
  } else {
    object.AddMember(ownName, value, JsonAllocator());
  }
}

std::string StringMember(const JsonValue& object, const char* name) {
  const JsonValue* value = FindMemberValue(object, name);
  if (value == nullptr || !value->IsString()) return std::string();
  return std::string(value->GetString(), strnlen(value->GetString(), value->GetStringLength()));
}

}  // namespace vtotv3
