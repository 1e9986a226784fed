#include "vtwebtools/Json.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>

#include "vtwebtools/Result.h"

// The reader with collected comments and the compact and styled writers are JsonCpp's older
// interface, which it marks deprecated; this file is the one place that uses it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vtwebtools {

void JsonValue::CopyFrom(const Json::Value& other) { Json::Value::operator=(Json::Value(other)); }

void JsonValue::FromText(std::string_view text) {
  Json::Value::operator=(Json::Value());
  JsonReader::Parse(*this, text);
}

bool JsonValue::IsNotNull(const Json::Value& value) { return !value.isNull(); }

bool JsonValue::IsObject(const Json::Value& value) { return value.isNull() || value.isObject(); }

int JsonValue::GetInt(const Json::Value& value, std::int32_t& out) {
  switch (value.type()) {
    case Json::nullValue:
      return kErrorWrongState;
    case Json::intValue:
      out = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.asLargestInt())));
      return kSuccess;
    case Json::uintValue:
      out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asLargestUInt()));
      return kSuccess;
    default:
      return kErrorInvalidArgument;
  }
}

int JsonValue::GetBool(const Json::Value& value, bool& out) {
  if (value.isNull()) return kErrorWrongState;
  if (!value.isBool()) return kErrorInvalidArgument;
  out = value.asBool();
  return kSuccess;
}

int JsonValue::GetString(const Json::Value& value, std::string& out) {
  if (value.isNull()) return kErrorWrongState;
  if (!value.isString()) return kErrorInvalidArgument;
  out = value.asString();
  return kSuccess;
}

int JsonValue::GetStringMember(const Json::Value& value, std::string_view name, std::string& out) {
  if (!value.isObject()) return kErrorWrongState;
  const Json::Value* member = value.find(name.data(), name.data() + name.size());
  if (!member) return kErrorInvalidArgument;
  return GetString(*member, out);
}

int JsonReader::Parse(Json::Value& value, std::string_view text) {
  try {
    Json::Reader reader;
    Json::Value parsed;
    if (!reader.parse(text.data(), text.data() + text.size(), parsed, true)) return kErrorInvalidArgument;
    value.swap(parsed);
    return kSuccess;
  } catch (const std::exception&) {
    // Nesting beyond the reader's depth limit, or memory.
    return kErrorInvalidArgument;
  }
}

int JsonWriter::SetBool(bool value) {
  *current_ = Json::Value(value);
  return kSuccess;
}

int JsonWriter::SetString(std::string_view value) {
  *current_ = Json::Value(value.data(), value.data() + value.size());
  return kSuccess;
}

std::string JsonWriter::ToString() const { return CompactText(*current_); }

void JsonWriter::ToString(std::string& out) const {
  out.clear();
  out = CompactText(*current_);
}

Json::Value& JsonWriter::ObjectForMember() {
  if (!JsonValue::IsObject(*current_)) *current_ = Json::Value(Json::objectValue);
  return *current_;
}

int JsonWriter::AddMember(std::string_view name, const char* value) {
  Json::Value& object = ObjectForMember();
  if (!value) return kErrorInvalidArgument;
  object[std::string(name)] = Json::Value(value);
  return kSuccess;
}

int JsonWriter::AddMember(std::string_view name, const std::string& value) {
  ObjectForMember()[std::string(name)] = Json::Value(value);
  return kSuccess;
}

int JsonWriter::AddMember(std::string_view name, double value) {
  ObjectForMember()[std::string(name)] = Json::Value(value);
  return kSuccess;
}

int JsonWriter::AddIntMember(std::string_view name, std::int32_t value) {
  ObjectForMember()[std::string(name)] = Json::Value(value);
  return kSuccess;
}

std::string JsonWriter::CompactText(const Json::Value& value) {
  Json::FastWriter writer;
  return writer.write(value);
}

std::string JsonWriter::StyledText(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

}  // namespace vtwebtools
