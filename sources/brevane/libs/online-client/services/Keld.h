#pragma once
// The authentication service's client: the grants of "/authorize" (password, refresh token,
// transfer code), the password check, and the token store of the account types it has authorised.
//
// Token store: one record per authorised account type with its access token and the scopes the
// server granted or refused, each with the wall-clock second of the answer. No expiry is read from
// an answer: a granted scope lives 7200 s ("auth_credential" 720 s) and a refusal 300 s; a scope
// whose time has run out is due for renewal and asked for again with the next authorisation of the
// account type, and a record without any granted scope loses its access token.
//
// Locks: an authorisation the store can answer (every scope asked is granted or refused, or no
// scope is asked and a token is held) takes only the token lock and never waits for an exchange.
// One that must ask the server takes the authorisation lock for the rest of its work, its exchange
// included, so exchanges run one at a time; it looks at the store again under that lock, since the
// exchange it waited for may have granted what it asks. The token lock guards the store and the
// hbr id, and is held only for short steps (taken after the authorisation lock, never the other way
// round). Token reads take only the token lock.
//
// Secrets (passwords, tokens, refresh tokens, transfer codes) are sent, stored in memory and handed
// to the caller; they never reach a log line.
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/BaseServiceManager.h"
#include "vtwebtools/Mutex.h"

class Keld : public BaseServiceManager {
 public:
  static constexpr std::int64_t kGrantLifetime = 7200;           // seconds
  static constexpr std::int64_t kCredentialGrantLifetime = 720;  // "auth_credential"
  static constexpr std::int64_t kRefusalLifetime = 300;

  struct TokenInfo {
    std::string accessToken;  // empty when none is held
    std::string tokenType;
    std::string refreshToken;
    Json::Value approvals;  // an object, or null
    std::int32_t accountType = 0;
    std::string username;
    std::string password;
    std::map<std::string, std::int64_t> grantedScopes;  // scope to the second of its grant
    std::map<std::string, std::int64_t> scopesToRenew;  // always 0
    std::map<std::string, std::int64_t> refusedScopes;  // scope to the second of its refusal
  };

  // The client of the service at the host address the locator gave ("host:port").
  Keld(vtwebtools::VtWebTools& http, const std::string& host, const std::string& clientId);
  ~Keld() override;

  // The wall-clock seconds the store ages by and stamps grants with (the system's at first).
  void SetTimeSource(std::function<std::int64_t()> now);

  // Ages every record (see above).
  void RefreshTokens();
  // 0 with the account type's access token; 404 without a record (token unchanged) or with an empty
  // token (token emptied). Ages the store first.
  std::int32_t GetToken(std::int32_t accountType, std::string& token);
  // 0 with the hbr id of the last accepted answer; 404 when it is empty.
  std::int32_t GetHbrId(std::string& id);
  void RemoveToken(std::int32_t accountType);
  // Only when the record's username and password are exactly these.
  void RemoveTokenIfCredential(std::int32_t accountType, const std::string& username, const std::string& password);

  // Authorises the account type for the scope text (scopes separated by single blanks) from the
  // store or with one password grant: 0; 403 when every wanted scope was refused within the last
  // 300 s (nothing sent); -22 for an account type outside 0 to 22 (nothing sent); the send's code;
  // -12 for an answer that is no JSON object and -34 for one without a text "access_token" and
  // "token_type" (nothing stored either way). An empty scope text is answered from a record that
  // holds a token, else granted without a scope. The origin's string parameters named "device_…"
  // go into the grant.
  std::int32_t Authorize(const std::string& username, const std::string& password, std::int32_t accountType,
                         const std::string& scope, const NyraDeviceInfo& device, const std::string& forUsername,
                         std::int32_t forAccountType, const NyraRequest* origin);
  // A password grant for the caller: the raw answer; nothing stored.
  std::int32_t RequestAccessToken(std::string& answer, const std::string& username, const std::string& password,
                                  std::int32_t accountType, const std::string& scope, const NyraDeviceInfo& device,
                                  const std::string& forUsername, std::int32_t forAccountType,
                                  const NyraRequest* origin);
  // The refresh-token grant (the client id is not sent): the raw answer.
  std::int32_t RefreshAccessToken(std::string& answer, const std::string& clientIdText, const std::string& grantType,
                                  const std::string& refreshToken, const std::string& scope, const NyraRequest* origin);
  // The transfer-code grant: the raw answer.
  std::int32_t LoginWithTransferCode(std::string& answer, const std::string& clientIdText,
                                     const std::string& transferCode, const NyraRequest* origin);
  // The password check, "/{type}:{user}/authenticate": the send's code; -22 for an account type
  // outside 0 to 22.
  std::int32_t Authenticate(const std::string& username, const std::string& password, std::int32_t credentialType,
                            const NyraRequest* origin);

  // The account operations. Each sends one request for the origin (or none) and gives the send's
  // code; the builders that need an account type's name give -22, sending nothing, for a type
  // outside 0 to 22. Values go into paths and parameters percent-encoded, and an empty value leaves
  // its key out.
  //
  // 2507: GET "/users/me"; the answer's bytes (a new[] copy the caller frees, none when empty).
  std::int32_t GetUserInfo(std::uint8_t*& data, std::int32_t& size, const std::string& accessToken,
                           const NyraRequest* origin);
  // 2509: POST "/devices/mydevice"; "&resolution=" (width "x" height) only when neither is zero.
  std::int32_t RegisterDevice(const std::string& accessToken, const std::string& model, const std::string& carrier,
                              const std::string& country, const std::string& language, const std::string& firmware,
                              const std::uint32_t* width, const std::uint32_t* height, const std::string& downloadCode,
                              const NyraRequest* origin);
  // 2511: POST "/{type}:{user}" with the password, contact address and language.
  std::int32_t CreateAccount(const std::string& username, std::int32_t credentialType, const std::string& password,
                             const std::string& contactAddress, const std::string& language, const NyraRequest* origin);
  // 2512: POST "/{type}:{user}/password".
  std::int32_t ResetPassword(const std::string& username, std::int32_t accountType, const NyraRequest* origin);
  // 2513: POST "/users/me/credentials"; "&resolve_conflicts=false" only when the origin carries a
  // "resolve_conflicts" that is false.
  std::int32_t AddCredential(const std::string& username, const std::string& password, std::int32_t credentialType,
                             const std::string& accessToken, const std::string& ifExists, const NyraRequest* origin);
  // 2515: POST "/users/me/credentials/{credential}/unlink".
  std::int32_t UnlinkCredential(std::int32_t credentialType, const std::string& credentialUsername,
                                const std::string& accessToken, const NyraRequest* origin);
  // 2516: POST "/me/permissions" with the credential type's name.
  std::int32_t GetPermissions(const std::string& username, std::int32_t credentialType, const std::string& accessToken,
                              const std::string& scope, const NyraRequest* origin);
  // 2517: POST "/encrypt_token" with the token to encipher as the access token; the answer's bytes.
  std::int32_t EncryptToken(const std::string& token, const std::string& nonce, std::uint8_t*& data, std::int32_t& size,
                            const NyraRequest* origin);
  // 2520 and 2521: POST "/games/mygame/alias"; the answer as text.
  std::int32_t CreateAlias(std::string& answer, const std::string& accessToken, const NyraRequest* origin);
  // 2522: GET "/games/mygame/alias/{alias}"; the answer as text.
  std::int32_t FindAlias(std::string& answer, const std::string& alias, const std::string& accessToken,
                         const NyraRequest* origin);
  // 2523: GET "/users/me/approvals/{type}/set" with "&granted=False", always.
  std::int32_t SetApproval(const std::string& accessToken, const std::string& approvalType, const NyraRequest* origin);
  // 2525: POST "/users/me/{credential}/change_password" with the new password.
  std::int32_t ChangePassword(const std::string& accessToken, std::int32_t accountType, const std::string& username,
                              const std::string& newPassword, const std::string& gamespace, const NyraRequest* origin);
  // 2526: POST "/users/me/transfer_code"; the answer as text.
  std::int32_t GetTransferCode(std::string& answer, const std::string& accessToken, const NyraRequest* origin);
  // The decimal text of the number, without sign or leading zeros.
  static std::string UIntToString(std::uint32_t value);

  // The reading of an "/authorize" answer into a working record: the wanted scopes the answer names
  // (or all of them when it names none) become granted at now, the others refused; the token
  // fields and the hbr id are taken. 0; -12 for text that is no JSON object; -34 without a text
  // "access_token" and "token_type" (record and hbr id then unchanged).
  static std::int32_t ReadAuthorizeAnswer(const std::string& text, const std::set<std::string>& wanted,
                                          std::int64_t now, TokenInfo& record, std::string& hbrId);
  // The distinct names of a scope text.
  static std::set<std::string> SplitScopes(const std::string& scope);

  // A copy of the account type's record, for inspection; false when there is none.
  bool GetTokenInfo(std::int32_t accountType, TokenInfo& out);

 private:
  std::int64_t NowLocked();
  // Under the token lock: whether the account type's record answers the wanted scopes without a
  // request, and then its answer (0 granted, 403 every wanted scope refused).
  bool StoreAnswersLocked(std::int32_t accountType, const std::set<std::string>& wanted, std::int32_t& answer);
  std::string GrantBody(const std::string& username, const std::string& password, std::int32_t accountType,
                        const std::string& scopeList, const NyraDeviceInfo& device, const std::string& forUsername,
                        std::int32_t forAccountType) const;
  std::int32_t SendGrant(const std::string& body, std::int32_t opCode, const NyraRequest* origin, std::string& answer);
  // A service request of the account operations: the operation's code and method over "https://".
  static ServiceRequestPtr NewRequest(std::int32_t opCode, std::int32_t method, const NyraRequest* origin);

  vtwebtools::Mutex tokenLock_;
  std::map<std::int32_t, TokenInfo> tokens_;  // under tokenLock_
  std::string hbrId_;                         // under tokenLock_
  vtwebtools::Mutex authorizationLock_;
  std::function<std::int64_t()> now_;  // under tokenLock_
};
