/*
 * Reads switches out of CRM documents without trusting their shape, and formats the framework's
 * log lines. SwitchAt joins the two readers: FindPath walks to the member and SwitchValue
 * interprets it, and a failure in either gives none. Log builds a record with FormLogRecord and
 * then picks the platform log level.
 */
#include "OnlineFramework/utils/Utils.h"

#include <cstring>

#include "OnlineFramework/OnlineFramework.h"
#include "core/Log.h"

namespace onlineframework {

const Json::Value* FindPath(const Json::Value& root, std::initializer_list<const char*> path) {
  const Json::Value* at = &root;
  for (const char* name : path) {
    // isMember asserts on anything but an object or null.
    if (!at->isObject() && !at->isNull()) return nullptr;
    // The find call takes the name as a begin and end pointer and answers null for a missing
    // member, without adding one. A null value on the way passes the test above but ends here.
    const Json::Value* next = at->find(name, name + std::strlen(name));
    if (!next) return nullptr;
    at = next;
  }
  // An empty path yields the root itself.
  return at;
}

std::optional<bool> SwitchValue(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      return false;
    case Json::booleanValue:
      return value.asBool();
    case Json::intValue:
      return value.asInt64() != 0;
    case Json::uintValue:
      return value.asUInt64() != 0;
    case Json::realValue:
      return value.asDouble() != 0.0;
    // Texts, arrays and objects end here, so "1" as a text is no switch while the number 1 is
    // true.
    default:
      return std::nullopt;
  }
}

std::optional<bool> SwitchAt(const Json::Value& root, std::initializer_list<const char*> path) {
  const Json::Value* value = FindPath(root, path);
  if (!value) return std::nullopt;
  return SwitchValue(*value);
}

}  // namespace onlineframework

OnlineFramework::LogRecord OnlineFramework::FormLogRecord(std::int32_t level, const char* tag, const char* file,
                                                          std::int32_t line, const std::string& message) {
  LogRecord record;
  record.level = level;
  record.tag = tag ? tag : "";
  const std::string path = file ? file : "";
  // The name after the last separator; a path whose only separator is its first character stays
  // whole.
  const std::size_t cut = path.find_last_of("/\\");
  // For example "src/utils/Utils.cpp" gives "Utils.cpp", while "/Utils.cpp" has its cut at 0 and
  // is kept whole.
  record.file = cut == std::string::npos || cut == 0 ? path : path.substr(cut + 1);
  record.line = line;
  record.message = message;
  return record;
}

void OnlineFramework::Log(std::int32_t level, const char* tag, const char* file, std::int32_t line,
                          const std::string& message) {
  const LogRecord record = FormLogRecord(level, tag, file, line, message);
  // Points into the record, which outlives the logging below.
  const char* name = record.file.c_str();
  switch (record.level) {
    case kVerbose:
      KIV_LOG(kiv::kLogDebug, "{%s} %s (%s:%d)", record.tag.c_str(), record.message.c_str(), name, record.line);
      break;
    case kInfo:
      KIV_LOG(kiv::kLogInfo, "{%s} %s (%s:%d)", record.tag.c_str(), record.message.c_str(), name, record.line);
      break;
    case kWarning:
      KIV_LOG(kiv::kLogWarning, "{%s} %s (%s:%d)", record.tag.c_str(), record.message.c_str(), name, record.line);
      break;
    // Takes errors and also any level the cases above do not name, so an unknown level is still
    // logged.
    default:
      KIV_LOG(kiv::kLogError, "{%s} %s (%s:%d)", record.tag.c_str(), record.message.c_str(), name, record.line);
      break;
  }
}
