#include "online-client/services/Dressin.h"

#include <cstring>
#include <ctime>
#include <memory>

#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "core/PlatformConfig.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"
#include "vtwebtools/Result.h"

namespace {

std::string DataCenterHost() { return kiv::PlatformConfig::Instance().onlineDatacenterHost; }

std::string Encoded(const std::string& text) {
  std::string out;
  vtwebtools::Codec::EncodeUrlRFC3986(text, out);
  return out;
}

// The index of the text among the names, or -1.
int IndexOf(const char* const* names, int count, const std::string& text) {
  for (int i = 0; i < count; ++i) {
    if (text == names[i]) return i;
  }
  return -1;
}

bool ReadNumber(const std::string& text, std::size_t& at, std::size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  out = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  at += digits;
  return true;
}

bool Expect(const std::string& text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

Dressin::Dressin(vtwebtools::VtWebTools& http, const std::string& clientId, std::weak_ptr<NyraContext> client)
    : BaseServiceManager(http, "dressin", clientId, 3), client_(std::move(client)) {
  SetServerDate("");
}

Dressin::~Dressin() = default;

bool Dressin::NeedsUrlRefresh() { return false; }

void Dressin::SetServerDate(const std::string& date) {
  vtwebtools::MutexLock guard(dateLock_);
  lastServerDate_ = date;
}

std::string Dressin::GetServerDate() {
  vtwebtools::MutexLock guard(dateLock_);
  return lastServerDate_;
}

std::string Dressin::GetVersionStatus() {
  std::lock_guard<std::mutex> guard(answerLock_);
  return versionStatus_;
}

std::int32_t Dressin::GetLocateOpCode(const std::string& serviceName) {
  static const struct {
    const char* name;
    std::int32_t code;
  } kCodes[] = {{"auth", 3006},   {"storage", 3007}, {"message", 3008},    {"feeds", 3009},    {"leaderboard", 3010},
                {"social", 3011}, {"asset", 3012},   {"matchmaker", 3013}, {"lobby", 3013},    {"lottery", 3014},
                {"voice", 3015},  {"config", 3016},  {"alert", 3017},      {"schedule", 3018}, {"transaction", 3019}};
  for (const auto& entry : kCodes) {
    if (serviceName == entry.name) return entry.code;
  }
  return 0;
}

bool Dressin::ParseHttpDate(const std::string& text, std::int64_t& seconds) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // "Www, DD Mmm YYYY HH:MM:SS GMT"
  if (text.size() != 29) return false;
  std::size_t at = 0;
  if (IndexOf(kDays, 7, text.substr(0, 3)) < 0) return false;
  at = 3;
  if (!Expect(text, at, ',') || !Expect(text, at, ' ')) return false;
  std::tm tm{};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(text, at, 2, day) || !Expect(text, at, ' ')) return false;
  const int month = IndexOf(kMonths, 12, text.substr(at, 3));
  if (month < 0) return false;
  at += 3;
  if (!Expect(text, at, ' ') || !ReadNumber(text, at, 4, year) || !Expect(text, at, ' ')) return false;
  if (!ReadNumber(text, at, 2, hour) || !Expect(text, at, ':') || !ReadNumber(text, at, 2, minute) ||
      !Expect(text, at, ':') || !ReadNumber(text, at, 2, second) || !Expect(text, at, ' '))
    return false;
  const std::string zone = text.substr(at);
  if (zone != "GMT" && zone != "UTC") return false;
  if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  tm.tm_year = year - 1900;
  tm.tm_mon = month;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm reads the fields as UTC, never in the process's zone.
  const std::time_t value = ::timegm(&tm);
  if (value == static_cast<std::time_t>(-1)) return false;
  seconds = static_cast<std::int64_t>(value);
  return true;
}

std::int32_t Dressin::GetServerTime(std::int64_t& seconds, const NyraRequest* origin) {
  const std::string base = GetBaseUrl();
  if (base.empty()) return NyraResult::kNoLocator;
  auto request = std::make_shared<ServiceRequest>(origin);
  request->opCode = NyraOpCodes::kGetServerTime;
  request->path = "/locate";
  AppendEncodedParam(request->data, "service=", "auth");
  const std::int32_t result = SendCompleteRequest(request);
  if (result != 0) {
    seconds = -1;
    return result;
  }
  std::int64_t value = 0;
  if (!ParseHttpDate(GetServerDate(), value)) {
    seconds = -1;
    return NyraResult::kNoTime;
  }
  seconds = value;
  return 0;
}

std::string Dressin::ConfigUrl(const std::string& dataCenter) const {
  std::string url = "https://" + DataCenterHost() + "/config/" + Encoded(clientId);
  // The name is percent-encoded, so that it stays one path segment.
  if (!dataCenter.empty()) url += "/datacenters/" + Encoded(dataCenter) + "/urls";
  return url;
}

std::int32_t Dressin::FetchConfig(const std::string& configUrl, std::string& url, const NyraRequest* origin) {
  // Without a data-centre host there is nobody to ask: nothing is sent.
  if (DataCenterHost().empty()) return vtwebtools::kErrorHostNotResolved;
  auto request = std::make_shared<ServiceRequest>(origin);
  request->opCode = NyraOpCodes::kGetServiceUrls;
  request->url = configUrl;
  std::string answer;
  const std::int32_t result = SendCompleteRequestString(request, answer);
  if (result != 0) return result;
  return ReadServiceUrls(answer, url);
}

std::int32_t Dressin::ReadServiceUrls(const std::string& answer, std::string& url) {
  Json::Value document;
  if (vtwebtools::JsonReader::Parse(document, answer) != 0 || !document.isObject() || !document["dressin"].isString())
    return NyraResult::kMissingMember;
  url = document["dressin"].asString();
  return 0;
}

std::int32_t Dressin::FindServiceUrlIn(const Json::Value& configAnswer, const std::string& name, std::string& url) {
  if (name.empty() || !configAnswer.isObject() || !configAnswer.isMember(name)) return NyraResult::kNoServiceAddress;
  if (!configAnswer[name].isString()) return NyraResult::kMissingMember;
  url = configAnswer[name].asString();
  return 0;
}

std::int32_t Dressin::GetServiceUrls(std::string& url, const NyraRequest* origin) {
  return FetchConfig(ConfigUrl(""), url, origin);
}

std::int32_t Dressin::GetDataCenterServiceUrls(const std::string& dataCenter, std::string& url,
                                               const NyraRequest* origin) {
  return FetchConfig(ConfigUrl(dataCenter), url, origin);
}

std::int32_t Dressin::Locate(const std::string& serviceName, const std::string& credential, std::string& url,
                             const NyraRequest* origin) {
  auto request = std::make_shared<ServiceRequest>(origin);
  request->opCode = GetLocateOpCode(serviceName);
  request->path = "/locate";
  AppendEncodedParam(request->data, "service=", serviceName);
  if (!credential.empty()) {
    AppendEncodedParam(request->data, "&client_id=", clientId);
    AppendEncodedParam(request->data, "&credential=", credential);
  }
  std::string answer;
  const std::int32_t result = SendCompleteRequestString(request, answer);
  if (result == 0) url = answer;
  return result;
}

bool Dressin::CachedUrl(const std::string& name, std::string& url) {
  std::lock_guard<std::mutex> guard(answerLock_);
  if (!configAnswer_.isObject() || !configAnswer_.isMember(name)) return false;
  const Json::Value& member = configAnswer_[name];
  url = member.isString() ? member.asString() : vtwebtools::JsonWriter::CompactText(member);
  return true;
}

std::int32_t Dressin::GetServiceUrl(const std::string& serviceName, std::string& url, const NyraRequest* origin) {
  if (serviceName.empty()) return NyraResult::kNoServiceAddress;
  if (CachedUrl(serviceName, url)) return 0;
  if (serviceName == "dressin") {
    auto request = std::make_shared<ServiceRequest>(origin);
    request->opCode = NyraOpCodes::kGetServiceUrls;
    request->url = ConfigUrl("");
    std::string answer;
    const std::int32_t result = SendCompleteRequestString(request, answer);
    if (result == 0) url = answer;
    return result;
  }
  if (GetBaseUrl().empty()) return NyraResult::kNoLocator;
  return Locate(serviceName, "", url, origin);
}

std::int32_t Dressin::GetServiceUrlForCredential(std::int32_t accountType, const std::string& serviceName,
                                                 std::string& url, const NyraRequest* origin) {
  if (serviceName.empty()) return NyraResult::kNoServiceAddress;
  if (CachedUrl(serviceName, url)) return 0;
  if (GetBaseUrl().empty()) return NyraResult::kNoLocator;
  const std::shared_ptr<NyraContext> client = client_.lock();
  if (!client) return NyraResult::kClientGone;
  std::string credential;
  if (client->GetCredentialInfo(accountType, NyraContext::kCredentialText, credential) != 0)
    return NyraResult::kNoLocator;
  return Locate(serviceName, credential, url, origin);
}

std::int32_t Dressin::FindServiceUrl(const std::string& name, std::string& url) {
  std::lock_guard<std::mutex> guard(answerLock_);
  return FindServiceUrlIn(configAnswer_, name, url);
}

void Dressin::ParseLocatorResponse(const std::string& body, ServiceRequest& request) {
  // Runs inside the tick, under the manager's lock, before the waiter wakes.
  if (request.resultCode != 0) return;
  const std::string host = DataCenterHost();
  if (host.empty() || request.GetFullUrl(BaseUrlLocked()).find(host) == std::string::npos) return;
  Json::Value document;
  if (vtwebtools::JsonReader::Parse(document, body) != 0) return;
  std::lock_guard<std::mutex> guard(answerLock_);
  if (document.isObject()) {
    if (document.isMember("dressin"))
      SetBaseUrlLocked(document["dressin"].isString() ? document["dressin"].asString() : std::string());
    if (document.isMember("status"))
      versionStatus_ = document["status"].isString() ? document["status"].asString() : std::string();
  }
  configAnswer_ = document;
}
