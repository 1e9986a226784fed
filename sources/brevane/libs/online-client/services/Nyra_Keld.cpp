#include "online-client/services/Nyra_Keld.h"

#include <utility>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Keld.h"
#include "vtwebtools/Json.h"

namespace {

bool IsKnownAccountType(std::int32_t accountType) {
  return accountType >= kAccountFacebook && accountType <= kAccountPhoneNumber;
}

bool IsMissingOrString(const Json::Value& params, const char* name) {
  return !params.isMember(name) || params[name].isNull() || params[name].isString();
}
bool IsMissingOrInteger(const Json::Value& params, const char* name) {
  return !params.isMember(name) || params[name].isNull() || NyraServiceFrontEnd::IsSignedInteger(params[name]);
}

// Ops 2502 and 2503: "accountType" and "scope", and the optional for-user values.
bool AuthorizeParamsWellFormed(const Json::Value& params) {
  return params.isObject() && NyraServiceFrontEnd::IsSignedInteger(params[NyraParameterNames::kAccountType]) &&
         params["scope"].isString() && IsMissingOrString(params, "for_username") &&
         IsMissingOrInteger(params, "for_credential_type");
}
// Op 2501: "accountType", "username" and "password"; "scope" of any kind when present.
bool LoginParamsWellFormed(const Json::Value& params) {
  return params.isObject() && NyraServiceFrontEnd::IsSignedInteger(params[NyraParameterNames::kAccountType]) &&
         params[NyraParameterNames::kUsername].isString() && params[NyraParameterNames::kPassword].isString();
}
bool AuthenticateParamsWellFormed(const Json::Value& params) {
  return params.isObject() && params[NyraParameterNames::kUsername].isString() &&
         params[NyraParameterNames::kPassword].isString() &&
         NyraServiceFrontEnd::IsSignedInteger(params[NyraParameterNames::kCredentialType]);
}
bool RefreshParamsWellFormed(const Json::Value& params) {
  return params.isObject() && params["refresh_token"].isString() && IsMissingOrString(params, "scope");
}
bool TransferCodeParamsWellFormed(const Json::Value& params) {
  return params.isObject() && params["transfer_code"].isString();
}

bool IsPresent(const Json::Value& params, const char* name) {
  return params.isObject() && params.isMember(name) && !params[name].isNull();
}

// The for-user values of a request: "for_username" (empty by default) and "for_credential_type"
// (20 by default).
void ForUserOf(const Json::Value& params, std::string& name, std::int32_t& type) {
  name = IsPresent(params, "for_username") ? params["for_username"].asString() : std::string();
  type = IsPresent(params, "for_credential_type") ? params["for_credential_type"].asInt() : kAccountAnonymous;
}

// The access token of a grant's answer: 0 with it; -34 (token emptied) unless the answer is JSON
// with a text "access_token".
std::int32_t TokenOfAnswer(const std::string& answer, std::string& token) {
  Json::Value value;
  if (vtwebtools::JsonReader::Parse(value, answer) == 0 && value.isObject() &&
      value[NyraParameterNames::kAccessToken].isString()) {
    token = value[NyraParameterNames::kAccessToken].asString();
    return 0;
  }
  token.clear();
  return NyraResult::kMissingMember;
}

// Stores the code as the request's result and answers it.
std::int32_t Finish(NyraRequest& request, std::int32_t result) {
  request.State().error = result;
  return result;
}

}  // namespace

Nyra_Keld::Nyra_Keld(std::weak_ptr<NyraContext> clientHandle)
    : NyraServiceFrontEnd(std::move(clientHandle), NyraServiceDirectory::kAuthIndex) {}

Nyra_Keld::~Nyra_Keld() = default;

std::shared_ptr<BaseServiceManager> Nyra_Keld::MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                                 const std::string& clientId) {
  return std::make_shared<Keld>(http, host, clientId);
}

std::shared_ptr<Keld> Nyra_Keld::KeldClient() {
  // The authentication index only ever holds the authentication client.
  return std::static_pointer_cast<Keld>(ServiceClient());
}

// ---- The token store and the login state ----

std::int32_t Nyra_Keld::GetAccessToken(std::int32_t accountType, std::string& token) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (client.expired()) return NyraResult::kClientGone;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  return keld->GetToken(accountType, token);
}

std::int32_t Nyra_Keld::GetServiceUrl(std::string& url) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (client.expired()) return NyraResult::kClientGone;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  std::string address = keld->GetBaseUrl();
  if (address.empty()) return NyraResult::kNotFound;
  url = std::move(address);
  return 0;
}

void Nyra_Keld::ForgetToken(std::int32_t accountType) {
  if (const std::shared_ptr<Keld> keld = KeldClient()) keld->RemoveToken(accountType);
}

std::int32_t Nyra_Keld::GetHbrId(std::string& id) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (client.expired()) return NyraResult::kClientGone;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  return keld->GetHbrId(id);
}

bool Nyra_Keld::IsLoggedIn(std::int32_t accountType) {
  if (accountType == kAccountAnonymous) return true;
  const std::shared_ptr<NyraContext> held = client.lock();
  return held && held->IsAccountLoggedIn(accountType) == 0;
}

void Nyra_Keld::Logout(std::int32_t accountType) {
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return;
  held->RemoveLogin(accountType);
  if (const std::shared_ptr<Keld> keld = KeldClient()) keld->RemoveToken(accountType);
}

std::int32_t Nyra_Keld::Credentials(NyraContext& held, std::int32_t accountType, std::string& username,
                                    std::string& password) {
  if (const std::int32_t result = held.GetCredentialInfo(accountType, NyraContext::kCredentialUsername, username);
      result != 0)
    return result;
  return held.GetCredentialInfo(accountType, NyraContext::kCredentialPassword, password);
}

// ---- Op 2502: authorisation ----

std::int32_t Nyra_Keld::AuthorizeWith(NyraContext& held, const std::string& scope, std::int32_t accountType,
                                      const std::string& forUsername, std::int32_t forAccountType,
                                      const NyraRequest* origin) {
  if (!IsKnownAccountType(accountType)) return NyraResult::kBadParameter;
  if (const std::int32_t loggedIn = held.IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (const std::int32_t started = StartService(); started != 0) return started;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  std::string username, password;
  if (const std::int32_t found = Credentials(held, accountType, username, password); found != 0) return found;
  return keld->Authorize(username, password, accountType, scope, held.GetCollectedDeviceInfo(), forUsername,
                         forAccountType, origin);
}

std::int32_t Nyra_Keld::Authorize(const std::string& scope, std::int32_t accountType, bool async,
                                  const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    return QueueTask(NyraOpCodes::kAuthorize, NyraTaskArgs::ToTask(AuthorizeArgs{scope, accountType}), nullptr, nullptr,
                     callback, userData);
  }
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  return AuthorizeWith(*held, scope, accountType, held->GetForUsername(), held->GetForCredentialType(), nullptr);
}

std::int32_t Nyra_Keld::HandleAuthorize(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kAuthorize, kInitialized, &AuthorizeParamsWellFormed}, [&](NyraContext& held) {
    const Json::Value& params = request.State().params;
    std::string forUsername;
    std::int32_t forType = kAccountAnonymous;
    ForUserOf(params, forUsername, forType);
    return Finish(request,
                  AuthorizeWith(held, params["scope"].asString(), params[NyraParameterNames::kAccountType].asInt(),
                                forUsername, forType, &request));
  });
}

// ---- Op 2501: login ----

std::int32_t Nyra_Keld::LoginWithScope(NyraContext& held, std::int32_t accountType, const std::string& username,
                                       const std::string& password, const std::string& scope) {
  if (!IsKnownAccountType(accountType)) return NyraResult::kBadParameter;
  held.SetLogin(NyraLoginInfo{accountType, username, password});
  const std::int32_t result =
      AuthorizeWith(held, scope, accountType, held.GetForUsername(), held.GetForCredentialType(), nullptr);
  if (result != 0) Logout(accountType);
  return result;
}

std::int32_t Nyra_Keld::LoginByPasswordCheck(NyraContext& held, std::int32_t accountType, const std::string& username,
                                             const std::string& password, const NyraRequest* origin) {
  if (!IsKnownAccountType(accountType)) return NyraResult::kBadParameter;
  if (const std::int32_t started = StartService(); started != 0) return started;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  const std::int32_t result = keld->Authenticate(username, password, accountType, origin);
  if (result == 0) held.SetLogin(NyraLoginInfo{accountType, username, password});
  return result;
}

std::int32_t Nyra_Keld::Login(std::int32_t accountType, const std::string& username, const std::string& password,
                              const std::string& scope, bool async, const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  // The earlier login of the type goes first, on the calling thread, also when the call is queued.
  if (accountType == kAccountAnonymous || IsLoggedIn(accountType)) Logout(accountType);
  if (async) {
    return QueueTask(NyraOpCodes::kLogin,
                     NyraTaskArgs::ToTask(ScopedLoginArgs{{accountType, username, password}, scope}), nullptr, nullptr,
                     callback, userData);
  }
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  return LoginWithScope(*held, accountType, username, password, scope);
}

std::int32_t Nyra_Keld::LoginWithPassword(std::int32_t accountType, const std::string& username,
                                          const std::string& password, bool async, const NyraCallback& callback,
                                          void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (accountType == kAccountAnonymous || IsLoggedIn(accountType)) Logout(accountType);
  if (async) {
    return QueueTask(NyraOpCodes::kLogin, NyraTaskArgs::ToTask(LoginArgs{accountType, username, password}), nullptr,
                     nullptr, callback, userData);
  }
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  return LoginByPasswordCheck(*held, accountType, username, password, nullptr);
}

std::int32_t Nyra_Keld::HandleLogin(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kLogin, kInitialized, &LoginParamsWellFormed}, [&](NyraContext& held) {
    const Json::Value& params = request.State().params;
    const std::int32_t type = params[NyraParameterNames::kAccountType].asInt();
    // An earlier login of the type goes first, with its token record: a new user must not be
    // answered from the record of the one before.
    if (type == kAccountAnonymous || IsLoggedIn(type)) Logout(type);
    const std::string username = params[NyraParameterNames::kUsername].asString();
    const std::string password = params[NyraParameterNames::kPassword].asString();
    if (IsPresent(params, "scope")) {
      return Finish(request,
                    LoginWithScope(held, type, username, password, NyraUtils::ParameterAsText(params["scope"])));
    }
    return Finish(request, LoginByPasswordCheck(held, type, username, password, &request));
  });
}

// ---- Ops 2503 and 2504: an access token for the caller ----

std::int32_t Nyra_Keld::RequestTokenWith(NyraContext& held, std::string& token, const std::string& scope,
                                         std::int32_t accountType, const std::string& forUsername,
                                         std::int32_t forAccountType, const NyraRequest* origin) {
  if (!IsKnownAccountType(accountType)) return NyraResult::kBadParameter;
  if (const std::int32_t loggedIn = held.IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (const std::int32_t started = StartService(); started != 0) return started;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  std::string username, password;
  if (const std::int32_t found = Credentials(held, accountType, username, password); found != 0) return found;
  std::string answer;
  const std::int32_t sent =
      keld->RequestAccessToken(answer, username, password, accountType, scope, held.GetCollectedDeviceInfo(),
                               forUsername, forAccountType, origin);
  if (sent != 0) {
    token = answer;
    return sent;
  }
  return TokenOfAnswer(answer, token);
}

std::int32_t Nyra_Keld::RequestAccessToken(std::string* accessToken, const std::string& scope, std::int32_t accountType,
                                           bool async, const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    return QueueTask(NyraOpCodes::kRequestAccessToken, NyraTaskArgs::ToTask(AccessTokenArgs{scope, accountType}),
                     accessToken, nullptr, callback, userData);
  }
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  std::string token;
  const std::int32_t result =
      RequestTokenWith(*held, token, scope, accountType, held->GetForUsername(), held->GetForCredentialType(), nullptr);
  if (accessToken) *accessToken = token;
  return result;
}

std::int32_t Nyra_Keld::HandleRequestAccessToken(NyraRequest& request) {
  return Handle(
      request, {NyraOpCodes::kRequestAccessToken, kInitialized, &AuthorizeParamsWellFormed}, [&](NyraContext& held) {
        const Json::Value& params = request.State().params;
        std::string forUsername;
        std::int32_t forType = kAccountAnonymous;
        ForUserOf(params, forUsername, forType);
        std::string token;
        const std::int32_t result =
            RequestTokenWith(held, token, params["scope"].asString(), params[NyraParameterNames::kAccountType].asInt(),
                             forUsername, forType, &request);
        NyraUtils::AssignString(request, token);
        return Finish(request, result);
      });
}

std::int32_t Nyra_Keld::AuthorizeWithPassword(std::string* accessToken, const std::string& scope,
                                              std::int32_t accountType, const std::string& username,
                                              const std::string& password, bool async, const NyraCallback& callback,
                                              void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (username.empty() || password.empty() || scope.empty()) return NyraResult::kBadParameter;
  if (async) {
    return QueueTask(NyraOpCodes::kAuthorizeWithPassword,
                     NyraTaskArgs::ToTask(PasswordTokenArgs{{scope, accountType}, username, password}), accessToken,
                     nullptr, callback, userData);
  }
  if (!IsKnownAccountType(accountType)) return NyraResult::kBadParameter;
  if (const std::int32_t started = StartService(); started != 0) return started;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  std::string answer;
  std::string token;
  std::int32_t result =
      keld->RequestAccessToken(answer, username, password, accountType, scope, held->GetCollectedDeviceInfo(),
                               held->GetForUsername(), held->GetForCredentialType(), nullptr);
  if (result != 0) {
    token = answer;
  } else {
    result = TokenOfAnswer(answer, token);
  }
  if (accessToken) *accessToken = token;
  return result;
}

// ---- Ops 2519 and 2527: the refresh-token and transfer-code grants ----

std::int32_t Nyra_Keld::RefreshAccessToken(std::string* answer, const std::string& grantType,
                                           const std::string& refreshToken, const std::string& scope, bool async,
                                           const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    return QueueTask(NyraOpCodes::kRefreshAccessToken,
                     NyraTaskArgs::ToTask(RefreshTokenArgs{grantType, refreshToken, scope}), answer, nullptr, callback,
                     userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  std::string text;
  const std::int32_t result =
      keld->RefreshAccessToken(text, held->GetClientId(), grantType, refreshToken, scope, nullptr);
  if (answer) *answer = text;
  return result;
}

std::int32_t Nyra_Keld::HandleRefreshAccessToken(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kRefreshAccessToken, kInitialized, &RefreshParamsWellFormed},
                [&](NyraContext& held) {
                  if (const std::int32_t started = StartService(); started != 0) return Finish(request, started);
                  const std::shared_ptr<Keld> keld = KeldClient();
                  if (!keld) return Finish(request, NyraResult::kNoClient);
                  const Json::Value& params = request.State().params;
                  const std::string scope = IsPresent(params, "scope") ? params["scope"].asString() : std::string();
                  std::string text;
                  const std::int32_t result = keld->RefreshAccessToken(
                      text, held.GetClientId(), "refresh_token", params["refresh_token"].asString(), scope, &request);
                  NyraUtils::AssignString(request, text);
                  return Finish(request, result);
                });
}

std::int32_t Nyra_Keld::HandleLoginWithTransferCode(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kLoginWithTransferCode, kInitialized, &TransferCodeParamsWellFormed},
                [&](NyraContext& held) {
                  if (const std::int32_t started = StartService(); started != 0) return Finish(request, started);
                  const std::shared_ptr<Keld> keld = KeldClient();
                  if (!keld) return Finish(request, NyraResult::kNoClient);
                  std::string text;
                  const std::int32_t result = keld->LoginWithTransferCode(
                      text, held.GetClientId(), request.State().params["transfer_code"].asString(), &request);
                  NyraUtils::AssignString(request, text);
                  return Finish(request, result);
                });
}

// ---- Op 2508: the password check ----

std::int32_t Nyra_Keld::Authenticate(const std::string& username, const std::string& password,
                                     std::int32_t credentialType, bool async, const NyraCallback& callback,
                                     void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    return QueueTask(NyraOpCodes::kAuthenticate,
                     NyraTaskArgs::ToTask(AuthenticateArgs{username, password, credentialType}), nullptr, nullptr,
                     callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  if (client.expired()) return NyraResult::kClientGone;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  return keld->Authenticate(username, password, credentialType, nullptr);
}

std::int32_t Nyra_Keld::HandleAuthenticate(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kAuthenticate, kInitialized, &AuthenticateParamsWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Finish(request, started);
    const std::shared_ptr<Keld> keld = KeldClient();
    if (!keld) return Finish(request, NyraResult::kNoClient);
    const Json::Value& params = request.State().params;
    return Finish(request, keld->Authenticate(params[NyraParameterNames::kUsername].asString(),
                                              params[NyraParameterNames::kPassword].asString(),
                                              params[NyraParameterNames::kCredentialType].asInt(), &request));
  });
}
