#include "crm/CrmJson.h"

#include <json/writer.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace crm {

const Json::Value* Member(const Json::Value& object, const char* name) {
  if (!object.isObject()) return nullptr;
  return object.find(name, name + std::char_traits<char>::length(name));
}

bool IsScalar(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::stringValue:
    case Json::booleanValue:
      return true;
    default:
      return false;
  }
}

namespace {

std::int32_t Wrapped(const Json::Value& value) {
  const std::uint64_t bits = value.isInt64() || value.type() == Json::intValue
                                 ? static_cast<std::uint64_t>(value.asLargestInt())
                                 : static_cast<std::uint64_t>(value.asLargestUInt());
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

}  // namespace

std::string ScalarText(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
      return std::to_string(Wrapped(value));
    case Json::stringValue:
      return value.asString();
    case Json::booleanValue:
      return value.asBool() ? "true" : "false";
    default:
      return std::string();
  }
}

bool ToInt32(const Json::Value& value, std::int32_t& out) {
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
      out = Wrapped(value);
      return true;
    case Json::realValue: {
      const double real = value.asDouble();
      if (!(real > -2147483649.0 && real < 2147483648.0)) return false;
      out = static_cast<std::int32_t>(std::trunc(real));
      return true;
    }
    case Json::booleanValue:
      out = value.asBool() ? 1 : 0;
      return true;
    default:
      return false;
  }
}

std::string CompactJson(const Json::Value& value) {
  // Every pointcut writes a record: the writer is made once per thread (a writer is not shared).
  thread_local const std::unique_ptr<Json::StreamWriter> writer = [] {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
  }();
  std::ostringstream text;
  writer->write(value, &text);
  return text.str();
}

}  // namespace crm

std::string JsonValueToText(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return std::to_string(value.asLargestInt());
    case Json::uintValue:
      return std::to_string(value.asLargestUInt());
    case Json::realValue: {
      std::ostringstream text;
      text << value.asDouble();
      return text.str();
    }
    case Json::stringValue:
      return value.asString();
    case Json::booleanValue:
      return value.asBool() ? "true" : "false";
    default:
      return std::string();
  }
}
