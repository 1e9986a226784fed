#include "vtwebtools/DebugRecord.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "vtwebtools/Json.h"
#include "vtwebtools/Log.h"
#include "vtwebtools/Redaction.h"
#include "vtwebtools/UrlRequest.h"
#include "vtwebtools/UrlResponse.h"

namespace vtwebtools {
namespace {

std::atomic<DebugRecordSink*> g_recordSink{nullptr};

double InfoSeconds(CURL* easy, CURLINFO info) {
  double seconds = 0.0;
  if (curl_easy_getinfo(easy, info, &seconds) != CURLE_OK) return 0.0;
  return seconds;
}

std::string MethodName(std::int32_t method) {
  switch (method) {
    case UrlRequest::kMethodGet:
      return VTWT_TEXT("GET");
    case UrlRequest::kMethodPost:
      return VTWT_TEXT("POST");
    case UrlRequest::kMethodHead:
      return VTWT_TEXT("HEAD");
    case UrlRequest::kMethodDelete:
      return VTWT_TEXT("DELETE");
    case UrlRequest::kMethodPut:
      return VTWT_TEXT("PUT");
    default:
      return VTWT_TEXT("OTHER");
  }
}

std::uint64_t DecimalValue(std::string_view text) {
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  return value;
}

}  // namespace

void SetDebugRecordSink(DebugRecordSink* sink) { g_recordSink.store(sink); }
DebugRecordSink* GetDebugRecordSink() { return g_recordSink.load(); }

void AddUrlMembers(std::string_view url, Json::Value& object) {
  static const std::string secure = VTWT_TEXT("https");
  static const std::string plain = VTWT_TEXT("http");
  std::size_t start = 0;
  if (url.compare(0, secure.size(), secure) == 0) {
    object["protocol"] = secure;
    start = secure.size() + 3;
  } else if (url.compare(0, plain.size(), plain) == 0) {
    object["protocol"] = plain;
    start = plain.size() + 3;
  } else {
    object["protocol"] = "UNKNOWN";
    return;
  }
  if (start > url.size()) start = url.size();
  const std::size_t slash = url.find('/', start);
  const std::size_t authorityEnd = slash == std::string_view::npos ? url.size() : slash;
  if (slash != std::string_view::npos) {
    object["path"] = RedactSecrets(url.substr(slash));
    object["authority"] = std::string(url.substr(start, slash - start));
  }
  const std::string_view authority = url.substr(start, authorityEnd - start);
  const std::size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    object["port"] = Json::Value::UInt64(DecimalValue(authority.substr(colon + 1)));
    object["host"] = std::string(authority.substr(0, colon));
  } else {
    object["host"] = std::string(authority);
  }
}

void TransferDebugRecord::Begin(CURL* easy, const std::string& instanceName, std::int32_t method,
                                const std::string& data) {
  root_ = Json::Value(Json::objectValue);
  root_["timestamp"] = std::to_string(static_cast<long long>(std::time(nullptr)));
  root_["vtwebtools_instance"] = instanceName;

  Json::Value& request = root_["request"];
  request = Json::Value(Json::objectValue);
  request["method"] = MethodName(method);
  const char* effective = nullptr;
  const bool hasUrl = curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective;
  if (hasUrl) {
    AddUrlMembers(effective, request);
    request["effective_url"] = RedactSecrets(effective);
  }
  request["data"] = RedactSecrets(data);

  Json::Value& timing = root_["timing"];
  timing = Json::Value(Json::objectValue);
  timing["unit"] = "s";
  const double preTransfer = InfoSeconds(easy, CURLINFO_PRETRANSFER_TIME);
  const double startTransfer = InfoSeconds(easy, CURLINFO_STARTTRANSFER_TIME);
  timing["namelookup"] = InfoSeconds(easy, CURLINFO_NAMELOOKUP_TIME);
  timing["connect"] = InfoSeconds(easy, CURLINFO_CONNECT_TIME);
  timing["app_connect"] = InfoSeconds(easy, CURLINFO_APPCONNECT_TIME);
  timing["pre_transfer"] = preTransfer;
  timing["start_transfer"] = startTransfer;
  timing["wait_transfer"] = startTransfer - preTransfer;
  timing["total"] = InfoSeconds(easy, CURLINFO_TOTAL_TIME);
  timing["redirect"] = InfoSeconds(easy, CURLINFO_REDIRECT_TIME);
  timing["URL"] = hasUrl ? RedactSecrets(effective) : std::string();
}

void TransferDebugRecord::AddHeader(const std::string& name, const std::string& value) {
  root_["response"]["headers"][name] = RedactHeaderValue(name, value);
}

void TransferDebugRecord::AddResponse(const UrlResponseCore& response) {
  Json::Value& out = root_["response"];
  out["code"] = Json::Value::Int64(response.status);
  const char* contentType = response.FindHeader("Content-type");
  if (!contentType) return;
  const bool readable =
      std::strncmp(contentType, "text", 4) == 0 || std::strncmp(contentType, "application/json", 16) == 0;
  const DataBuffer* body = response.body.get();
  const std::uint64_t size = body ? body->Size() : 0;
  const std::string text =
      body && body->Data() ? std::string(reinterpret_cast<const char*>(body->Data()), static_cast<std::size_t>(size))
                           : std::string();
  if (response.status < 400) {
    if (readable) {
      out["data"] = RedactSecrets(text);
    } else {
      out["data"] = "Data omitted due to content-type";
    }
    out["data_size"] = Json::Value::UInt64(size);
  } else if (readable) {
    out["error_msg"] = RedactSecrets(text);
  }
}

std::string TransferDebugRecord::Text() const { return JsonWriter::CompactText(root_); }

}  // namespace vtwebtools
