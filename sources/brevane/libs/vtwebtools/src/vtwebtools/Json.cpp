#include "vtwebtools/Json.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>
#include <memory>
#include <sstream>

#include "text/Json.h"
#include "vtwebtools/Result.h"

// The reader with collected comments and the compact and styled writers are JsonCpp's older
// interface, which it marks deprecated; this file is the one place that uses it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vtwebtools {

namespace {

// The four hexadecimal digits of a \u escape at the start of the text, or -1.
long EscapeUnit(std::string_view text) {
  if (text.size() < 4) return -1;
  long unit = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether the escapes of the string starting after its opening quote at `at` pair every
// surrogate; `at` ends after the closing quote (or at the end of the text).
bool StringPairsSurrogates(std::string_view text, std::size_t& at) {
  while (at < text.size()) {
    const char c = text[at++];
    if (c == '"') return true;
    if (c != '\\' || at >= text.size()) continue;
    if (text[at] != 'u') {
      ++at;
      continue;
    }
    const long unit = EscapeUnit(text.substr(at + 1));
    if (unit < 0) {  // the reader refuses it; the string goes on after the "u"
      ++at;
      continue;
    }
    at += 5;
    if (IsLowSurrogate(unit)) return false;
    if (!IsHighSurrogate(unit)) continue;
    if (at + 6 > text.size() || text.substr(at, 2) != "\\u" || !IsLowSurrogate(EscapeUnit(text.substr(at + 2)))) {
      return false;
    }
    at += 6;
  }
  return true;
}

// What the JSON library's reader gets wrong, found before it reads: it pairs a high surrogate
// escape with whatever \u escape follows it (inventing a character and losing the next one),
// keeps a lone low surrogate, and reads a minus without a digit after it as the number 0. Strings
// and comments are stepped over as that reader steps over them.
bool ReaderWouldInvent(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at++];
    if (c == '"') {
      if (!StringPairsSurrogates(text, at)) return true;
    } else if (c == '-') {
      if (at >= text.size() || text[at] < '0' || text[at] > '9') return true;
    } else if (c == '/' && at < text.size() && text[at] == '*') {
      const std::size_t end = text.find("*/", at + 1);
      at = end == std::string_view::npos ? text.size() : end + 2;
    } else if (c == '/' && at < text.size() && text[at] == '/') {
      const std::size_t end = text.find_first_of("\r\n", at);
      at = end == std::string_view::npos ? text.size() : end;
    }
  }
  return false;
}

}  // namespace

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
  if (ReaderWouldInvent(text) || kiv::json::RefusesNesting(text, "An online document")) return kErrorInvalidArgument;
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

int JsonReader::ParseStrict(Json::Value& value, std::string_view text) {
  if (ReaderWouldInvent(text) || kiv::json::RefusesNesting(text, "An online document")) return kErrorInvalidArgument;
  try {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = false;
    builder["allowTrailingCommas"] = false;
    builder["allowSingleQuotes"] = false;
    builder["allowSpecialFloats"] = false;
    builder["allowNumericKeys"] = false;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["failIfExtra"] = true;
    builder["collectComments"] = false;
    // The top level is tested below: null is one of the three allowed kinds.
    builder["strictRoot"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors)) return kErrorInvalidArgument;
    if (!parsed.isObject() && !parsed.isArray() && !parsed.isNull()) return kErrorInvalidArgument;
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

std::string JsonWriter::StyledStreamText(const Json::Value& value) {
  Json::StyledStreamWriter writer("\t");
  std::ostringstream out;
  writer.write(out, value);
  return out.str();
}

}  // namespace vtwebtools
