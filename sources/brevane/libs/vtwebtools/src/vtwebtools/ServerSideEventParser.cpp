#include "vtwebtools/ServerSideEventParser.h"

#include "vtwebtools/Format.h"
#include "vtwebtools/Log.h"
#include "vtwebtools/Redaction.h"
#include "vtwebtools/Result.h"

namespace vtwebtools {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

void ServerSideEvent::AppendData(std::string_view text) {
  if (!hasData) {
    data.assign(text);
    hasData = true;
  } else {
    data += '\n';
    data.append(text);
  }
}

void ServerSideEvent::ToString(std::string& out) const {
  out.clear();
  if (hasType) out.append("event:").append(type).append("\n");
  if (hasData) out.append("data:").append(data).append("\n");
  if (hasId) out.append("id:").append(id).append("\n");
  if (hasRetry) out.append("retry:").append(std::to_string(retry)).append("\n");
}

void ServerSideEventField::ToString(std::string& out) const {
  out.clear();
  out.append(name).append(":").append(value);
}

bool ParseRetryValue(std::string_view text, std::uint32_t& out) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint64_t magnitude = 0;
  bool digits = false;
  bool tooLarge = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (magnitude > 0xFFFFFFFFull) {
      tooLarge = true;
      magnitude = 0xFFFFFFFFull;  // keep reading the digits, without overflowing
    }
  }
  if (!digits || tooLarge) return false;
  const auto value = static_cast<std::uint32_t>(magnitude);
  out = negative ? static_cast<std::uint32_t>(0u - value) : value;
  return true;
}

int ServerSideEventParser::ParseField(std::string_view line, ServerSideEventField& field) {
  if (line.empty()) return kErrorInvalidArgument;
  if (line.front() == ':') {
    Log(kLogTrace, kUnit, __LINE__, FormatArgs_CStr(VTWT_TEXT("comment: {}"), RedactSecrets(line).c_str()));
    return kSuccess;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    field.name.assign(line);
    field.value.clear();
    return kSuccess;
  }
  field.name.assign(line.substr(0, colon));
  std::string_view value = line.substr(colon + 1);
  const std::size_t first = value.find_first_not_of(' ');
  field.value.assign(first == std::string_view::npos ? std::string_view() : value.substr(first));
  return kSuccess;
}

int ServerSideEventParser::ParseLine(std::string_view line) {
  if (line.empty()) return kErrorInvalidArgument;
  ServerSideEventField field;
  ParseField(line, field);
  if (field.name.empty()) {
    Log(kLogTrace, kUnit, __LINE__, VTWT_TEXT("comment line skipped"));
    return kSuccess;
  }
  fields_.push_back(std::move(field));
  return kSuccess;
}

int ServerSideEventParser::Parse(ServerSideEvent& event) {
  event.Clear();
  std::string text;
  for (const ServerSideEventField& field : fields_) {
    if (field.name == "data") {
      event.AppendData(field.value);
    } else if (field.name == "id") {
      event.id = field.value;
      event.hasId = true;
    } else if (field.name == "event") {
      event.type = field.value;
      event.hasType = true;
    } else if (field.name == "retry") {
      std::uint32_t retry = 0;
      if (ParseRetryValue(field.value, retry)) {
        event.retry = retry;
        event.hasRetry = true;
      } else {
        Log(kLogTrace, kUnit, __LINE__,
            FormatArgs_CStr(VTWT_TEXT("unreadable retry: {}"), RedactSecrets(field.value).c_str()));
      }
    } else {
      field.ToString(text);
      Log(kLogTrace, kUnit, __LINE__, FormatArgs_CStr(VTWT_TEXT("unknown field: {}"), RedactSecrets(text).c_str()));
    }
  }
  fields_.clear();
  if (!event.hasData) {
    event.ToString(text);
    Log(kLogTrace, kUnit, __LINE__, FormatArgs_CStr(VTWT_TEXT("event without data: {}"), RedactSecrets(text).c_str()));
    event.Clear();
    return kErrorMissingPart;
  }
  return kSuccess;
}

}  // namespace vtwebtools
