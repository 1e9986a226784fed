#include "online-client/core/NyraTaskParameters.h"

#include <cmath>

#include "online-client/core/NyraParameterNames.h"

namespace NyraUtils {

Json::Value& TaskParameter(NyraTask& task, const char* name) {
  if (task.params.isNull() || task.params.isObject()) return task.params[name];
  thread_local Json::Value nullValue;
  nullValue = Json::Value();
  return nullValue;
}

std::string ParameterAsText(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asInt64())));
    case Json::uintValue:
      return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asUInt64())));
    case Json::stringValue:
      return value.asString();
    case Json::booleanValue:
      return value.asBool() ? NyraParameterNames::kTrue : NyraParameterNames::kFalse;
    default:
      return std::string();
  }
}

std::int32_t ParameterAsInteger(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asInt64()));
    case Json::uintValue:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asUInt64()));
    case Json::realValue: {
      const double real = std::trunc(value.asDouble());
      // Outside the 64-bit range the conversion has no meaning.
      if (!(real >= -9223372036854775808.0 && real < 9223372036854775808.0)) return 0;
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(real)));
    }
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

bool ParameterAsFlag(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return value.asInt64() != 0;
    case Json::uintValue:
      return value.asUInt64() != 0;
    case Json::realValue:
      return value.asDouble() != 0.0;
    case Json::stringValue:
      return !value.asString().empty();
    case Json::booleanValue:
      return value.asBool();
    case Json::arrayValue:
    case Json::objectValue:
      return value.size() > 0;
    default:
      return false;
  }
}

}  // namespace NyraUtils
