/*
 * Turns inbox messages into compact JSON and back, and holds the forgiving member readers that the
 * message kinds share. Writing puts the common members first and then lets the message's class add
 * its own; reading checks the kind number and hands the whole object to that kind's reader. A
 * missing or wrongly typed member becomes an empty or zero value, so a damaged text costs fields
 * and not the whole load.
 */
#include "Inbox/GameMessage.h"

#include <string>

#include "Profile/TournamentAwards.h"
#include "vtwebtools/Json.h"

namespace message_json {

namespace {
// One shared null that lives as long as the program, so Member can return a reference even when
// nothing was found.
const Json::Value& Null() {
  static const Json::Value null;
  return null;
}

std::uint32_t Bits(const Json::Value& value) { return LenientJsonNumber(value); }
}  // namespace

bool IsNumber(const Json::Value& value) {
  const Json::ValueType type = value.type();
  return type == Json::intValue || type == Json::uintValue || type == Json::realValue || type == Json::booleanValue;
}

const Json::Value& Member(const Json::Value& object, const char* name) {
  // The type check comes first because find is meant for objects, and the document or a nested
  // value may be of another type.
  if (!object.isObject()) return Null();
  const Json::Value* found = object.find(name, name + std::char_traits<char>::length(name));
  return found ? *found : Null();
}

std::int32_t Number(const Json::Value& object, const char* name) {
  return static_cast<std::int32_t>(Bits(Member(object, name)));
}

std::uint32_t Unsigned(const Json::Value& object, const char* name) { return Bits(Member(object, name)); }

kiv::String Text(const Json::Value& object, const char* name) {
  const Json::Value& value = Member(object, name);
  if (!value.isString()) return kiv::String();
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!value.getString(&begin, &end) || !begin) return kiv::String();
  // The length comes from the two pointers, not from a terminator.
  return kiv::String(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

bool Truth(const Json::Value& object, const char* name) {
  const Json::Value& value = Member(object, name);
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      return value.asDouble() != 0.0;
    case Json::booleanValue:
      return value.asBool();
    case Json::stringValue:
      // A text is judged by its length alone, so "0" and "false" are both true.
      return !value.asString().empty();
    case Json::arrayValue:
    case Json::objectValue:
      return !value.empty();
    default:
      return false;
  }
}

}  // namespace message_json

void GameMessage::WriteJsonMembers(Json::Value& /*object*/) const {}

kiv::String GameMessage::ToJson(const GameMessage& message) {
  Json::Value object(Json::objectValue);
  object["id"] = std::string(message.id.View());
  // The unsigned form keeps the 32 bits: -1 is written as 4294967295, and Number reads it back as
  // -1.
  object["date"] = Json::UInt(static_cast<std::uint32_t>(message.date));
  object["message_type"] = Json::Int(message.type);
  message.WriteJsonMembers(object);
  return kiv::String(vtwebtools::JsonWriter::CompactText(object));
}

std::shared_ptr<GameMessage> GameMessage::FromJson(std::string_view text) {
  Json::Value document;
  if (vtwebtools::JsonReader::Parse(document, text) != 0) return nullptr;
  const Json::Value& kindValue = message_json::Member(document, "message_type");
  // Without this check a missing or textual kind would pass on as kind 0.
  if (!message_json::IsNumber(kindValue)) return nullptr;
  return ReadKind(message_json::Number(document, "message_type"), document);
}
