#include "testkit/OnlineBackEnd.h"

#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/PlatformConfig.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace testkit {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding; a '%' without two hexadecimal digits after it stays as it is.
std::string Decode(const std::string& text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else if (c == '+' && plusIsBlank) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::set<std::string> SplitScopes(const std::string& text) {
  std::set<std::string> scopes;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) scopes.insert(text.substr(at, end - at));
    at = end + 1;
  }
  return scopes;
}

std::string JoinScopes(const std::set<std::string>& scopes) {
  std::string text;
  for (const std::string& scope : scopes) text += (text.empty() ? "" : " ") + scope;
  return text;
}

HttpReply JsonReply(int status, const Json::Value& value) {
  return HttpReply::Text(status, vtwebtools::JsonWriter::CompactText(value), "application/json");
}

HttpReply ErrorReply(int status, const char* error) {
  Json::Value value(Json::objectValue);
  value["error"] = error;
  return JsonReply(status, value);
}

// The request's access token: from the query, else from a form body.
std::string AccessTokenOf(const HttpRecord& record) {
  for (const std::string* text : {&record.query, &record.body}) {
    for (const auto& [name, value] : OnlineBackEnd::FormFields(*text)) {
      if (name == "access_token") return value;
    }
  }
  return {};
}

// Distinct, unguessable-looking texts from a counter (SplitMix64), the same in every run.
std::string SecretText(const char* kind, std::uint64_t serial) {
  std::uint64_t z = serial * 0x9E3779B97F4A7C15ull + 0x5EED;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  char text[40];
  std::snprintf(text, sizeof text, "%s.%016llx%04llx", kind, static_cast<unsigned long long>(z),
                static_cast<unsigned long long>(serial & 0xFFFF));
  return text;
}

}  // namespace

OnlineBackEnd::OnlineBackEnd() {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  savedCa_ = config.onlineCaCertificatePath;
  savedHost_ = config.onlineDatacenterHost;
  config.onlineCaCertificatePath = certificates.CaFile();
  config.onlineDatacenterHost = "127.0.0.1:" + std::to_string(server.Port());
  server.On("/locate", [this](const HttpRecord& record) {
    return Answer(record, [this](const HttpRecord& r) { return Locate(r); });
  });
  server.On("/authorize", [this](const HttpRecord& record) {
    return Answer(record, [this](const HttpRecord& r) { return Authorize(r); });
  });
  server.SetFallback(
      [this](const HttpRecord& record) { return Answer(record, [this](const HttpRecord& r) { return Fallback(r); }); });
}

OnlineBackEnd::~OnlineBackEnd() {
  server.Stop();
  std::unique_ptr<LoopbackHttpServer> wrongName;
  std::unique_ptr<LoopbackHttpServer> otherHost;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wrongName = std::move(wrongName_);
    otherHost = std::move(otherHost_);
  }
  if (wrongName) wrongName->Stop();
  if (otherHost) otherHost->Stop();
  kiv::PlatformConfig::Instance().onlineCaCertificatePath = savedCa_;
  kiv::PlatformConfig::Instance().onlineDatacenterHost = savedHost_;
}

// ---- state the test sets ----

void OnlineBackEnd::SetConfig(const std::string& path, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  configs_[path] = body;
}

void OnlineBackEnd::SetDataCenters(const std::string& country, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  lists_[country] = body;
}

void OnlineBackEnd::SetAddress(const std::string& service, const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  addresses_[service] = address;
}

void OnlineBackEnd::SetDate(const std::string& date) {
  std::lock_guard<std::mutex> lock(mutex_);
  date_ = date;
}

void OnlineBackEnd::AddAccount(const std::string& credential, const std::string& password,
                               const std::set<std::string>& grantable, const std::string& hbrId) {
  std::lock_guard<std::mutex> lock(mutex_);
  accounts_[credential] = Account{password, grantable, hbrId.empty() ? NextSecretLocked("hbr") : hbrId};
}

void OnlineBackEnd::SetAnonymousSignUp(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  anonymousSignUp_ = on;
}

void OnlineBackEnd::AddTransferCode(const std::string& code, const std::string& credential) {
  std::lock_guard<std::mutex> lock(mutex_);
  transferCodes_[code] = credential;
}

void OnlineBackEnd::SetTokenLifetime(std::int64_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  tokenLifetime_ = seconds;
}

void OnlineBackEnd::SetTimeSource(std::function<std::int64_t()> now) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ = std::move(now);
}

void OnlineBackEnd::ExpireTokens(const std::string& credential) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Grant& grant : grants_) {
    if (grant.credential == credential) grant.expired = true;
  }
}

void OnlineBackEnd::ExpireToken(const std::string& accessToken) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = grantByAccessToken_.find(accessToken);
  if (found != grantByAccessToken_.end()) grants_[found->second].expired = true;
}

std::vector<OnlineBackEnd::Grant> OnlineBackEnd::Grants() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return grants_;
}

void OnlineBackEnd::OnService(const std::string& path, const std::string& scope, ServiceRoute route) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    exactServices_[path] = Service{scope, std::move(route)};
  }
  server.On(path, [this, path](const HttpRecord& record) {
    return Answer(record, [this, path](const HttpRecord& r) {
      Service service;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        service = exactServices_.at(path);
      }
      return Serve(r, service);
    });
  });
}

void OnlineBackEnd::OnServiceUnder(const std::string& prefix, const std::string& scope, ServiceRoute route) {
  std::lock_guard<std::mutex> lock(mutex_);
  prefixServices_[prefix] = Service{scope, std::move(route)};
}

void OnlineBackEnd::OnOpenUnder(const std::string& prefix, std::function<HttpReply(const HttpRecord&)> route) {
  std::lock_guard<std::mutex> lock(mutex_);
  prefixServices_[prefix] =
      Service{std::string(),
              [route = std::move(route)](const HttpRecord& record, const Grant&) { return route(record); }, true};
}

void OnlineBackEnd::FailUnder(const std::string& prefix, Fault fault) {
  if (fault.kind == Fault::Kind::kWrongName) WrongNameUrl();
  if (fault.kind == Fault::Kind::kRedirectElsewhere) OtherHostUrl();
  if (fault.kind == Fault::Kind::kWrongNameHandshake) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      handshakePrefix_ = prefix;
    }
    server.PresentOnHandshakes(TestCertificates::Leaf::kWrongName, fault.remaining);
    server.DropConnections();
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  PlannedFault planned{fault, {}};
  if (fault.kind == Fault::Kind::kHold) {
    planned.hold = "held." + std::to_string(++serial_);
    holds_.push_back(planned.hold);
  }
  faults_.insert_or_assign(prefix, planned);
}

void OnlineBackEnd::ClearFault(const std::string& prefix) {
  bool handshake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.erase(prefix);
    handshake = !handshakePrefix_.empty() && handshakePrefix_ == prefix;
    if (handshake) handshakePrefix_.clear();
  }
  if (handshake) server.PresentOnHandshakes(TestCertificates::Leaf::kLoopback, 0);
}

void OnlineBackEnd::ReleaseHeld() {
  std::vector<std::string> holds;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    holds.swap(holds_);
  }
  for (const std::string& hold : holds) server.Release(hold);
}

std::string OnlineBackEnd::WrongNameUrl() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!wrongName_) wrongName_ = std::make_unique<LoopbackHttpServer>(certificates, TestCertificates::Leaf::kWrongName);
  return wrongName_->BaseUrl();
}

std::string OnlineBackEnd::OtherHostUrl() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!otherHost_) {
    otherHost_ = std::make_unique<LoopbackHttpServer>(certificates, TestCertificates::Leaf::kLoopback);
    otherHost_->SetFallback([](const HttpRecord&) { return HttpReply::Text(200, "{}", "application/json"); });
  }
  return otherHost_->BaseUrl();
}

std::vector<HttpRecord> OnlineBackEnd::OtherHostRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return otherHost_ ? otherHost_->Requests() : std::vector<HttpRecord>();
}

std::vector<HttpRecord> OnlineBackEnd::RequestsTo(const std::string& path) const {
  std::vector<HttpRecord> found;
  for (HttpRecord& record : server.Requests()) {
    if (record.path == path) found.push_back(std::move(record));
  }
  return found;
}

std::vector<std::string> OnlineBackEnd::Secrets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> secrets;
  for (const auto& [credential, account] : accounts_) secrets.push_back(account.password);
  for (const auto& [code, credential] : transferCodes_) secrets.push_back(code);
  secrets.insert(secrets.end(), usedTransferCodes_.begin(), usedTransferCodes_.end());
  for (const Grant& grant : grants_) {
    secrets.push_back(grant.accessToken);
    secrets.push_back(grant.refreshToken);
  }
  secrets.erase(std::remove(secrets.begin(), secrets.end(), std::string()), secrets.end());
  return secrets;
}

std::vector<std::pair<std::string, std::string>> OnlineBackEnd::FormFields(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('&', at), text.size());
    const std::string field = text.substr(at, end - at);
    if (!field.empty()) {
      const std::size_t equals = field.find('=');
      if (equals == std::string::npos) {
        fields.emplace_back(Decode(field, true), std::string());
      } else {
        fields.emplace_back(Decode(field.substr(0, equals), true), Decode(field.substr(equals + 1), true));
      }
    }
    at = end + 1;
  }
  return fields;
}

std::string OnlineBackEnd::FormValue(const std::string& text, const std::string& name) {
  for (const auto& [field, value] : FormFields(text)) {
    if (field == name) return value;
  }
  return {};
}

// ---- answering ----

std::int64_t OnlineBackEnd::NowLocked() const { return now_ ? now_() : static_cast<std::int64_t>(std::time(nullptr)); }

std::string OnlineBackEnd::NextSecretLocked(const char* kind) { return SecretText(kind, ++serial_); }

bool OnlineBackEnd::TakeFault(const std::string& path, PlannedFault& planned) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto chosen = faults_.end();
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (StartsWith(path, it->first) && (chosen == faults_.end() || it->first.size() > chosen->first.size()))
      chosen = it;
  }
  if (chosen == faults_.end()) return false;
  planned = chosen->second;
  if (chosen->second.fault.remaining > 0 && --chosen->second.fault.remaining == 0) faults_.erase(chosen);
  return true;
}

HttpReply OnlineBackEnd::Answer(const HttpRecord& record, const Handler& handler) {
  PlannedFault planned{0, {}};
  HttpReply reply;
  if (!TakeFault(record.path, planned)) {
    reply = handler(record);
  } else {
    switch (planned.fault.kind) {
      case Fault::Kind::kStatus:
        return HttpReply::Text(planned.fault.status, "failed");
      case Fault::Kind::kHold:
        reply = handler(record);
        reply.hold = planned.hold;
        break;
      case Fault::Kind::kMalformedJson:
        reply = HttpReply::Text(200, "{\"token_type\": \"bearer\", \"scope\": [\"stor", "application/json");
        break;
      case Fault::Kind::kNotObject:
        reply = HttpReply::Text(200, "[\"not\", \"an\", \"object\"]", "application/json");
        break;
      case Fault::Kind::kExpiredToken: {
        const std::string token = AccessTokenOf(record);
        if (!token.empty()) ExpireToken(token);
        reply = ErrorReply(401, "invalid_token");
        break;
      }
      case Fault::Kind::kWrongName:
      case Fault::Kind::kRedirectElsewhere: {
        std::string base;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          const auto& other = planned.fault.kind == Fault::Kind::kWrongName ? wrongName_ : otherHost_;
          if (other) base = other->BaseUrl();
        }
        reply = HttpReply::Redirect(base + record.target, 307);
        break;
      }
      case Fault::Kind::kOverCap: {
        // {"pad":"xxx…"}: ten bytes around the padding.
        const std::size_t padding = planned.fault.size > 10 ? planned.fault.size - 10 : 0;
        reply = HttpReply::Text(200, "{\"pad\":\"" + std::string(padding, 'x') + "\"}", "application/json");
        break;
      }
      case Fault::Kind::kDrip:
        reply = handler(record);
        // An answer without a body drips one of its own.
        if (reply.body.empty()) reply.body = "{}";
        for (std::size_t at = 1; at < reply.body.size(); ++at) reply.splitAt.push_back(at);
        reply.pause = planned.fault.pause;
        break;
      case Fault::Kind::kCutShort:
      case Fault::Kind::kResetMidBody:
        reply = handler(record);
        if (reply.body.empty()) reply.body = "{}";
        // A body of one byte has no middle: it is cut before it.
        reply.cutAt = reply.body.size() / 2;
        reply.resetAtCut = planned.fault.kind == Fault::Kind::kResetMidBody;
        break;
      case Fault::Kind::kWrongNameHandshake:
        reply = handler(record);
        break;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (reply.date.empty()) reply.date = date_;
  return reply;
}

HttpReply OnlineBackEnd::Fallback(const HttpRecord& record) {
  if (EndsWith(record.path, "/authenticate") && std::count(record.path.begin(), record.path.end(), '/') == 2)
    return Authenticate(record);
  if (EndsWith(record.path, "/datacenters")) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = lists_.find(FormValue(record.query, "country"));
    if (found != lists_.end()) return HttpReply::Text(200, found->second, "application/json");
    return HttpReply::Text(404, "unknown");
  }
  Service service;
  bool isService = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto config = configs_.find(record.path);
    if (config != configs_.end()) return HttpReply::Text(200, config->second, "application/json");
    std::size_t longest = 0;
    for (const auto& [prefix, candidate] : prefixServices_) {
      if (StartsWith(record.path, prefix) && (!isService || prefix.size() > longest)) {
        service = candidate;
        longest = prefix.size();
        isService = true;
      }
    }
  }
  if (isService) return Serve(record, service);
  return HttpReply::Text(404, "unknown");
}

HttpReply OnlineBackEnd::Locate(const HttpRecord& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = addresses_.find(FormValue(record.query, "service"));
  if (found != addresses_.end()) return HttpReply::Text(200, found->second);
  return HttpReply::Text(404, "unknown");
}

HttpReply OnlineBackEnd::Authorize(const HttpRecord& record) {
  if (record.method != "POST") return ErrorReply(405, "method_not_allowed");
  const std::string grantType = FormValue(record.body, "grant_type");
  const std::string scopeText = FormValue(record.body, "scope");
  const std::set<std::string> asked = SplitScopes(scopeText);
  const bool scopeAsked = !asked.empty();
  std::lock_guard<std::mutex> lock(mutex_);
  if (grantType == "password") {
    const std::string credential = FormValue(record.body, "username");
    const std::string password = FormValue(record.body, "password");
    auto account = accounts_.find(credential);
    if (account == accounts_.end() && anonymousSignUp_ && StartsWith(credential, "anonymous:") &&
        credential.size() > 10) {
      account = accounts_.emplace(credential, Account{password, {}, NextSecretLocked("hbr")}).first;
    }
    if (account == accounts_.end()) return ErrorReply(404, "unknown_account");
    if (account->second.password != password) return ErrorReply(401, "invalid_grant");
    return GrantLocked(credential, asked, scopeAsked);
  }
  if (grantType == "refresh_token") {
    const auto found = grantByRefreshToken_.find(FormValue(record.body, "refresh_token"));
    if (found == grantByRefreshToken_.end()) return ErrorReply(401, "invalid_grant");
    const Grant& earlier = grants_[found->second];
    const std::string credential = earlier.credential;
    return GrantLocked(credential, scopeAsked ? asked : earlier.scopes, true);
  }
  if (grantType == "transfer_code") {
    const auto found = transferCodes_.find(FormValue(record.body, "transfer_code"));
    if (found == transferCodes_.end()) return ErrorReply(401, "invalid_grant");
    const std::string credential = found->second;
    usedTransferCodes_.push_back(found->first);
    transferCodes_.erase(found);
    return GrantLocked(credential, asked, scopeAsked);
  }
  return ErrorReply(400, "unsupported_grant_type");
}

HttpReply OnlineBackEnd::GrantLocked(const std::string& credential, const std::set<std::string>& asked,
                                     bool scopeAsked) {
  const auto account = accounts_.find(credential);
  if (account == accounts_.end()) return ErrorReply(404, "unknown_account");
  std::set<std::string> granted;
  for (const std::string& scope : asked) {
    if (account->second.grantable.empty() || account->second.grantable.count(scope)) granted.insert(scope);
  }
  if (scopeAsked && granted.empty()) return ErrorReply(403, "invalid_scope");

  Grant grant;
  grant.credential = credential;
  grant.hbrId = account->second.hbrId;
  // As the service forms them: the account's part, a comma, then the token's own text, so tokens
  // of one account are known as such.
  grant.accessToken = grant.hbrId + "," + NextSecretLocked("at");
  grant.refreshToken = NextSecretLocked("rt");
  grant.scopes = granted;
  grant.expiresAt = NowLocked() + tokenLifetime_;
  grantByAccessToken_[grant.accessToken] = grants_.size();
  grantByRefreshToken_[grant.refreshToken] = grants_.size();
  grants_.push_back(grant);

  Json::Value answer(Json::objectValue);
  answer["access_token"] = grant.accessToken;
  answer["token_type"] = "bearer";
  answer["expires_in"] = static_cast<Json::Int64>(tokenLifetime_);
  answer["refresh_token"] = grant.refreshToken;
  if (scopeAsked) answer["scope"] = JoinScopes(granted);
  answer["hbr_id"] = grant.hbrId;
  return JsonReply(200, answer);
}

HttpReply OnlineBackEnd::Authenticate(const HttpRecord& record) {
  if (record.method != "GET") return ErrorReply(405, "method_not_allowed");
  // "/{type}:{user}/authenticate", or "/{type}/authenticate" for an empty user name.
  const std::string piece = record.path.substr(1, record.path.size() - 1 - std::string("/authenticate").size());
  const std::size_t colon = piece.find(':');
  const std::string credential =
      colon == std::string::npos ? Decode(piece, false) + ":"
                                 : Decode(piece.substr(0, colon), false) + ":" + Decode(piece.substr(colon + 1), false);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto account = accounts_.find(credential);
  if (account == accounts_.end()) return ErrorReply(404, "unknown_account");
  if (account->second.password != FormValue(record.query, "password")) return ErrorReply(401, "invalid_grant");
  return JsonReply(200, Json::Value(Json::objectValue));
}

HttpReply OnlineBackEnd::Serve(const HttpRecord& record, const Service& service) {
  if (service.open) return service.route(record, Grant());
  const std::string token = AccessTokenOf(record);
  Grant grant;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = grantByAccessToken_.find(token);
    if (token.empty() || found == grantByAccessToken_.end()) return ErrorReply(401, "invalid_token");
    grant = grants_[found->second];
    if (grant.expired || NowLocked() >= grant.expiresAt) return ErrorReply(401, "invalid_token");
  }
  if (!service.scope.empty() && !grant.scopes.count(service.scope)) return ErrorReply(403, "insufficient_scope");
  return service.route(record, grant);
}

}  // namespace testkit
