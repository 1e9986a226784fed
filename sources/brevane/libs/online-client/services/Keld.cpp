#include "online-client/services/Keld.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace {

constexpr char kAuthCredentialScope[] = "auth_credential";

std::int64_t LifetimeOf(const std::string& scope) {
  return scope == kAuthCredentialScope ? Keld::kCredentialGrantLifetime : Keld::kGrantLifetime;
}

bool IsKnownAccountType(std::int32_t accountType) {
  return accountType >= kAccountFacebook && accountType <= kAccountPhoneNumber;
}

// The scopes in set order, joined with single blanks.
std::string JoinScopes(const std::set<std::string>& scopes) {
  std::string text;
  for (const std::string& scope : scopes) {
    if (scope.empty()) continue;
    if (!text.empty()) text += ' ';
    text += scope;
  }
  return text;
}

}  // namespace

Keld::Keld(vtwebtools::VtWebTools& httpLayer, const std::string& host, const std::string& clientIdText)
    : BaseServiceManager(httpLayer, "keld", clientIdText, 3) {
  SetBaseUrl(host);
}

Keld::~Keld() = default;

void Keld::SetTimeSource(std::function<std::int64_t()> now) {
  vtwebtools::MutexLock guard(tokenLock_);
  now_ = std::move(now);
}

std::int64_t Keld::NowLocked() { return now_ ? now_() : static_cast<std::int64_t>(std::time(nullptr)); }

std::set<std::string> Keld::SplitScopes(const std::string& scope) {
  std::set<std::string> scopes;
  std::size_t at = 0;
  while (at <= scope.size()) {
    std::size_t end = scope.find(' ', at);
    if (end == std::string::npos) end = scope.size();
    if (end > at) scopes.insert(scope.substr(at, end - at));
    at = end + 1;
  }
  return scopes;
}

void Keld::RefreshTokens() {
  vtwebtools::MutexLock guard(tokenLock_);
  const std::int64_t now = NowLocked();
  for (auto& [type, record] : tokens_) {
    for (auto it = record.grantedScopes.begin(); it != record.grantedScopes.end();) {
      if (it->second + LifetimeOf(it->first) <= now) {
        record.scopesToRenew[it->first] = 0;
        it = record.grantedScopes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = record.refusedScopes.begin(); it != record.refusedScopes.end();) {
      if (it->second + kRefusalLifetime <= now) {
        record.scopesToRenew[it->first] = 0;
        it = record.refusedScopes.erase(it);
      } else {
        ++it;
      }
    }
    if (record.grantedScopes.empty()) record.accessToken.clear();
  }
}

std::int32_t Keld::GetToken(std::int32_t accountType, std::string& token) {
  RefreshTokens();
  vtwebtools::MutexLock guard(tokenLock_);
  const auto found = tokens_.find(accountType);
  if (found == tokens_.end()) return NyraResult::kNotFound;
  token = found->second.accessToken;
  return token.empty() ? NyraResult::kNotFound : 0;
}

std::int32_t Keld::GetHbrId(std::string& id) {
  vtwebtools::MutexLock guard(tokenLock_);
  if (hbrId_.empty()) return NyraResult::kNotFound;
  id = hbrId_;
  return 0;
}

bool Keld::GetTokenInfo(std::int32_t accountType, TokenInfo& out) {
  vtwebtools::MutexLock guard(tokenLock_);
  const auto found = tokens_.find(accountType);
  if (found == tokens_.end()) return false;
  out = found->second;
  return true;
}

void Keld::RemoveToken(std::int32_t accountType) {
  vtwebtools::MutexLock guard(tokenLock_);
  tokens_.erase(accountType);
}

void Keld::RemoveTokenIfCredential(std::int32_t accountType, const std::string& username, const std::string& password) {
  vtwebtools::MutexLock guard(tokenLock_);
  const auto found = tokens_.find(accountType);
  if (found != tokens_.end() && found->second.username == username && found->second.password == password)
    tokens_.erase(found);
}

std::int32_t Keld::ReadAuthorizeAnswer(const std::string& text, const std::set<std::string>& wanted, std::int64_t now,
                                       TokenInfo& record, std::string& hbrId) {
  Json::Value answer;
  if (vtwebtools::JsonReader::Parse(answer, text) != 0 || !answer.isObject()) return NyraResult::kBadAnswer;
  const Json::Value& accessToken = answer[NyraParameterNames::kAccessToken];
  const Json::Value& tokenType = answer["token_type"];
  if (!accessToken.isString() || !tokenType.isString()) return NyraResult::kMissingMember;

  std::set<std::string> left = wanted;
  const Json::Value& scope = answer["scope"];
  if (wanted.empty()) {
    // A grant asked without a scope: what the server names is granted; when it names nothing, the
    // grant itself is kept under the empty name, so that the token lives the lifetime of a grant.
    const std::set<std::string> named = scope.isString() ? SplitScopes(scope.asString()) : std::set<std::string>();
    for (const std::string& name : named) {
      record.grantedScopes[name] = now;
      record.refusedScopes.erase(name);
    }
    if (named.empty()) record.grantedScopes[std::string()] = now;
  } else if (scope.isString()) {
    for (const std::string& name : SplitScopes(scope.asString())) {
      record.grantedScopes[name] = now;
      // A refusal that has not aged yet must not hide the new grant.
      record.refusedScopes.erase(name);
      left.erase(name);
    }
    for (const std::string& name : left) {
      record.refusedScopes[name] = now;
      record.grantedScopes.erase(name);
      record.scopesToRenew.erase(name);
    }
  } else {
    for (const std::string& name : left) {
      record.grantedScopes[name] = now;
      record.refusedScopes.erase(name);
    }
  }
  record.accessToken = accessToken.asString();
  record.tokenType = tokenType.asString();
  const Json::Value& approvals = answer["approvals"];
  record.approvals = approvals.isObject() ? approvals : Json::Value();
  const Json::Value& refreshToken = answer["refresh_token"];
  record.refreshToken = refreshToken.isString() ? refreshToken.asString() : std::string();
  const Json::Value& hbrIdValue = answer["hbr_id"];
  hbrId = hbrIdValue.isString() ? hbrIdValue.asString() : std::string();
  return 0;
}

std::string Keld::GrantBody(const std::string& username, const std::string& password, std::int32_t accountType,
                            const std::string& scopeList, const NyraDeviceInfo& device, const std::string& forUsername,
                            std::int32_t forAccountType) const {
  std::string body;
  AppendEncodedParam(body, "client_id=", clientId);
  AppendEncodedParam(body, "&username=", NyraUtils::MakeAnonymousName(accountType) + ":" + username);
  AppendEncodedParam(body, "&password=", password);
  AppendEncodedParam(body, "&grant_type=", "password");
  AppendEncodedParam(body, "&scope=", scopeList);
  AppendEncodedParam(body, "&device_id=", device.globalDeviceId.empty() ? device.deviceId : device.globalDeviceId);
  if (!forUsername.empty()) {
    AppendEncodedParam(body, "&for_username=", forUsername);
    AppendEncodedParam(body, "&for_credential_type=", NyraUtils::MakeAnonymousName(forAccountType));
  }
  return body;
}

std::int32_t Keld::SendGrant(const std::string& body, std::int32_t opCode, const NyraRequest* origin,
                             std::string& answer) {
  const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
  request->opCode = opCode;
  request->method = ServiceRequest::kPost;
  request->urlPrefix = "https://";
  request->path = "/authorize";
  request->data = body;
  return SendCompleteRequestString(request, answer);
}

std::int32_t Keld::Authorize(const std::string& username, const std::string& password, std::int32_t accountType,
                             const std::string& scope, const NyraDeviceInfo& device, const std::string& forUsername,
                             std::int32_t forAccountType, const NyraRequest* origin) {
  if (!IsKnownAccountType(accountType)) return NyraResult::kBadParameter;
  std::set<std::string> wanted = SplitScopes(scope);
  // What the store holds answers at once, without waiting for an exchange another authorisation
  // has running: only an authorisation that must ask the server takes the authorisation lock.
  RefreshTokens();
  {
    vtwebtools::MutexLock guard(tokenLock_);
    std::int32_t answer = 0;
    if (StoreAnswersLocked(accountType, wanted, answer)) return answer;
  }
  vtwebtools::MutexLock authorisation(authorizationLock_);
  RefreshTokens();

  TokenInfo working;
  working.accountType = accountType;
  bool isNew = false;
  {
    vtwebtools::MutexLock guard(tokenLock_);
    // The store once more: the exchange waited for may have granted what is asked.
    std::int32_t answer = 0;
    if (StoreAnswersLocked(accountType, wanted, answer)) return answer;
    const auto found = tokens_.find(accountType);
    if (found == tokens_.end()) {
      isNew = true;
    } else {
      const TokenInfo& held = found->second;
      if (!wanted.empty()) {
        // One request renews everything the account type holds.
        for (const auto& [name, time] : held.grantedScopes) wanted.insert(name);
        for (const auto& [name, zero] : held.scopesToRenew) wanted.insert(name);
        wanted.erase(std::string());
      }
      working = held;
    }
  }

  std::string body =
      GrantBody(username, password, accountType, JoinScopes(wanted), device, forUsername, forAccountType);
  if (origin) {
    // The originating request's device facts, in name order.
    const Json::Value& params = origin->State().params;
    if (params.isObject()) {
      std::vector<std::string> names = params.getMemberNames();
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        if (name.compare(0, 7, "device_") == 0 && params[name].isString())
          AppendEncodedParam(body, "&" + name + "=", params[name].asString());
      }
    }
  }

  std::string answer;
  const std::int32_t sent = SendGrant(body, NyraOpCodes::kAuthorize, origin, answer);
  if (sent != 0) {
    // Written back unchanged; a new account type gets its empty record.
    vtwebtools::MutexLock guard(tokenLock_);
    if (isNew) {
      tokens_.try_emplace(accountType, working);
    } else if (const auto found = tokens_.find(accountType); found != tokens_.end()) {
      found->second = working;
    }
    return sent;
  }

  std::int64_t now = 0;
  {
    vtwebtools::MutexLock guard(tokenLock_);
    now = NowLocked();
  }
  std::string hbrId;
  if (const std::int32_t read = ReadAuthorizeAnswer(answer, wanted, now, working, hbrId); read != 0) return read;
  working.username = username;
  working.password = password;

  vtwebtools::MutexLock guard(tokenLock_);
  hbrId_ = hbrId;
  if (isNew) {
    tokens_[accountType] = working;
  } else if (const auto found = tokens_.find(accountType); found != tokens_.end()) {
    // A record erased meanwhile by a logout is not brought back.
    found->second = working;
  }
  return 0;
}

bool Keld::StoreAnswersLocked(std::int32_t accountType, const std::set<std::string>& wanted, std::int32_t& answer) {
  const auto found = tokens_.find(accountType);
  if (found == tokens_.end()) return false;
  const TokenInfo& held = found->second;
  if (wanted.empty()) {
    // No scope asked: a held token answers; without one the grant goes without a scope.
    if (held.accessToken.empty()) return false;
    answer = 0;
    return true;
  }
  bool granted = false;
  for (const std::string& name : wanted) {
    if (held.refusedScopes.count(name)) continue;
    if (!held.grantedScopes.count(name)) return false;
    granted = true;
  }
  answer = granted ? 0 : NyraResult::kAllScopesRefused;
  return true;
}

std::int32_t Keld::RequestAccessToken(std::string& answer, const std::string& username, const std::string& password,
                                      std::int32_t accountType, const std::string& scope, const NyraDeviceInfo& device,
                                      const std::string& forUsername, std::int32_t forAccountType,
                                      const NyraRequest* origin) {
  if (!IsKnownAccountType(accountType)) return NyraResult::kBadParameter;
  return SendGrant(GrantBody(username, password, accountType, scope, device, forUsername, forAccountType),
                   NyraOpCodes::kRequestAccessToken, origin, answer);
}

std::int32_t Keld::RefreshAccessToken(std::string& answer, const std::string&, const std::string&,
                                      const std::string& refreshToken, const std::string& scope,
                                      const NyraRequest* origin) {
  std::string body;
  AppendEncodedParam(body, "grant_type=", "refresh_token");
  AppendEncodedParam(body, "&refresh_token=", refreshToken);
  AppendEncodedParam(body, "&scope=", scope);
  return SendGrant(body, NyraOpCodes::kRefreshAccessToken, origin, answer);
}

std::int32_t Keld::LoginWithTransferCode(std::string& answer, const std::string& clientIdText,
                                         const std::string& transferCode, const NyraRequest* origin) {
  std::string body;
  AppendEncodedParam(body, "grant_type=", "transfer_code");
  AppendEncodedParam(body, "&scope=", "auth");
  AppendEncodedParam(body, "&client_id=", clientIdText);
  AppendEncodedParam(body, "&transfer_code=", transferCode);
  return SendGrant(body, NyraOpCodes::kLoginWithTransferCode, origin, answer);
}

std::int32_t Keld::Authenticate(const std::string& username, const std::string& password, std::int32_t credentialType,
                                const NyraRequest* origin) {
  if (!IsKnownAccountType(credentialType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
  request->opCode = NyraOpCodes::kAuthenticate;
  request->method = ServiceRequest::kGet;
  request->urlPrefix = "https://";
  // The type name and the user name are encoded one by one, so the ':' between them stays.
  request->path = "/";
  vtwebtools::Codec::EncodeUrlRFC3986(NyraUtils::MakeAnonymousName(credentialType), request->path);
  AppendEncodedParam(request->path, ":", username);
  request->path += "/authenticate";
  AppendEncodedParam(request->data, "password=", password);
  AppendEncodedParam(request->data, "&client_id=", clientId);
  return SendCompleteRequest(request);
}
