#pragma once
// Front-end of the authentication service: logins, authorisation of scopes and access tokens, account
// and credential operations, device registration. Its client is Keld (made by the lazy start of the
// service call frame), which keeps the token store.
// Its operations take the two forms NyraFrontEnd describes.
//
// Logins live in the client (NyraContext::SetLogin and RemoveLogin, under the client's lock); the
// anonymous account type 20 is always logged in and always authorises with the client's own
// anonymous login.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraAuthorization.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraServiceFrontEnd.h"

class Keld;

class Nyra_Keld : public NyraServiceFrontEnd, public NyraAuthorization {
 public:
  explicit Nyra_Keld(std::weak_ptr<NyraContext> client);
  ~Nyra_Keld() override;

  // The token store. The account type's access token: 0; -21 before initialisation; 811 once the
  // client is gone; -303 before the authentication client exists; 404 without a token (the output
  // unchanged when the type has no record). It authorises nothing: callers authorise first.
  std::int32_t GetAccessToken(std::int32_t accountType, std::string& token) override;
  // Drops the account type's token record (a 401 to its token); nothing before the client exists.
  void ForgetToken(std::int32_t accountType) override;
  // The hbr id of the last accepted authorisation: as GetAccessToken, 404 when it is empty.
  std::int32_t GetHbrId(std::string& id);
  // True for type 20 (always), else whether the client holds a login of the type.
  bool IsLoggedIn(std::int32_t accountType);
  // Drops the login of the type and its token record (the anonymous login itself stays).
  void Logout(std::int32_t accountType);
  // The authentication client, null before the lazy start made it.
  std::shared_ptr<Keld> KeldClient();

  // Request handlers.
  virtual std::int32_t HandleLogin(NyraRequest& request);
  std::int32_t HandleAuthorize(NyraRequest& request) override;
  virtual std::int32_t HandleRequestAccessToken(NyraRequest& request);
  virtual std::int32_t HandleAuthenticate(NyraRequest& request);
  virtual std::int32_t HandleRegisterDevice(NyraRequest& request);
  virtual std::int32_t HandleCreateAccount(NyraRequest& request);
  virtual std::int32_t HandleResetPassword(NyraRequest& request);
  virtual std::int32_t HandleAddCredential(NyraRequest& request);
  virtual std::int32_t HandleAddCredentialAndSwitch(NyraRequest& request);
  virtual std::int32_t HandleUnlinkCredential(NyraRequest& request);
  virtual std::int32_t HandleGetPermissions(NyraRequest& request);
  virtual std::int32_t HandleEncryptToken(NyraRequest& request);
  virtual std::int32_t HandleRefreshAccessToken(NyraRequest& request);
  virtual std::int32_t HandleCreateAlias(NyraRequest& request);
  virtual std::int32_t HandleObtainAlias(NyraRequest& request);
  virtual std::int32_t HandleFindAlias(NyraRequest& request);
  virtual std::int32_t HandleSetApproval(NyraRequest& request);
  virtual std::int32_t HandleChangePassword(NyraRequest& request);
  virtual std::int32_t HandleGetTransferCode(NyraRequest& request);
  virtual std::int32_t HandleLoginWithTransferCode(NyraRequest& request);

  // The account operations answer with the send's code (or the authorisation's); the user record
  // (2507) appends the answer's records (kind 8) to the list; the credentials list (2505) appends
  // one record mapping each distinct account's credential text to its account type, and the merge
  // check (2506) one record per credential type both accounts hold (and gives -235 then). A
  // credential added (2513, 2514) raises the client's account-change event (0, argument 1).
  // Obtaining an alias (2521) hands back the answer's "alias" advanced kAliasSteps characters.
  static constexpr std::int32_t kAliasSteps = 2;
  // Response records of the account operations.
  static constexpr std::int32_t kUserRecordKind = 8;
  // The credential texts of a user record's "credentials": a text element as it is, an object
  // element as its "type", ":" and "username" (the empty text when either is not a text). 0; -12
  // when the record is no object with a "credentials" array or an element is neither form.
  static std::int32_t ReadCredentials(const Json::Value& userRecord, std::vector<std::string>& texts);
  // The "alias" member of the answer, rotated: 0 with it; -24 (alias emptied) unless the answer is a
  // JSON object. A missing "alias" is the empty text.
  static std::int32_t ReadAlias(const std::string& answer, std::string& alias);

  // Public calls. The access-token calls (2503, 2504) write the token into accessToken, or the raw
  // answer after a failed send; the refresh-token grant (2519) writes the raw answer.
  std::int32_t Authorize(const std::string& scope, std::int32_t accountType, bool async, const NyraCallback& callback,
                         void* userData) override;
  virtual std::int32_t Login(std::int32_t accountType, const std::string& username, const std::string& password,
                             const std::string& scope, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t LoginWithPassword(std::int32_t accountType, const std::string& username,
                                         const std::string& password, bool async, const NyraCallback& callback,
                                         void* userData);
  virtual std::int32_t RequestAccessToken(std::string* accessToken, const std::string& scope, std::int32_t accountType,
                                          bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t AuthorizeWithPassword(std::string* accessToken, const std::string& scope,
                                             std::int32_t accountType, const std::string& username,
                                             const std::string& password, bool async, const NyraCallback& callback,
                                             void* userData);
  virtual std::int32_t GetCredentialsList(std::vector<NyraResponse>* resultList, bool async,
                                          const NyraCallback& callback, void* userData);
  virtual std::int32_t GetMergeConflicts(std::int32_t accountType1, std::int32_t accountType2,
                                         const std::string& username2, const std::string& password2,
                                         std::vector<NyraResponse>* resultList, bool async,
                                         const NyraCallback& callback, void* userData);
  virtual std::int32_t GetUserInfo(std::int32_t accountType, const std::string& username, const std::string& password,
                                   std::vector<NyraResponse>* resultList, bool async, const NyraCallback& callback,
                                   void* userData);
  virtual std::int32_t Authenticate(const std::string& username, const std::string& password,
                                    std::int32_t credentialType, bool async, const NyraCallback& callback,
                                    void* userData);
  virtual std::int32_t RegisterDevice(std::int32_t accountType, const std::string& model, const std::string& carrier,
                                      const std::string& country, const std::string& language,
                                      const std::string& firmware, const std::uint32_t* width,
                                      const std::uint32_t* height, bool async, const NyraCallback& callback,
                                      void* userData);
  virtual std::int32_t CreateAccount(const std::string& username, std::int32_t credentialType,
                                     const std::string& password, const std::string& contactAddress,
                                     const std::string& language, bool async, const NyraCallback& callback,
                                     void* userData);
  virtual std::int32_t ResetPassword(const std::string& username, std::int32_t accountType, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t AddCredential(const std::string& username, const std::string& password,
                                     std::int32_t credentialType, std::int32_t credentialsToLinkTo,
                                     const std::string& ifExists, bool async, const NyraCallback& callback,
                                     void* userData);
  virtual std::int32_t UnlinkCredential(std::int32_t accountType, std::int32_t credentialType,
                                        const std::string& credentialUsername, bool async, const NyraCallback& callback,
                                        void* userData);
  virtual std::int32_t GetPermissions(const std::string& username, std::int32_t accountType,
                                      std::int32_t credentialsToLinkTo, const std::string& scopes, bool async,
                                      const NyraCallback& callback, void* userData);
  virtual std::int32_t EncryptToken(const std::string& token, const std::string& nonce, std::uint8_t** data,
                                    std::int32_t* dataSize, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t RefreshAccessToken(std::string* answer, const std::string& grantType,
                                          const std::string& refreshToken, const std::string& scope, bool async,
                                          const NyraCallback& callback, void* userData);
  virtual std::int32_t CreateAlias(std::int32_t accountType, std::string* alias, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t FindAlias(std::int32_t accountType, std::string* found, const std::string& alias, bool async,
                                 const NyraCallback& callback, void* userData);

 protected:
  std::shared_ptr<BaseServiceManager> MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                        const std::string& clientId) override;

 private:
  // The credentials an authorisation of the type sends: the anonymous login for 20, else the
  // type's login; -19 without one.
  static std::int32_t Credentials(NyraContext& held, std::int32_t accountType, std::string& username,
                                  std::string& password);
  // Op 2502 on the held client, for a request (its for-user values and device facts) or a public
  // call (none).
  std::int32_t AuthorizeWith(NyraContext& held, const std::string& scope, std::int32_t accountType,
                             const std::string& forUsername, std::int32_t forAccountType, const NyraRequest* origin);
  // Op 2503 on the held client.
  std::int32_t RequestTokenWith(NyraContext& held, std::string& token, const std::string& scope,
                                std::int32_t accountType, const std::string& forUsername, std::int32_t forAccountType,
                                const NyraRequest* origin);
  // The logins with a scope and without one, once the earlier login of the type is gone.
  std::int32_t LoginWithScope(NyraContext& held, std::int32_t accountType, const std::string& username,
                              const std::string& password, const std::string& scope);
  // The account operations' shared steps: a request's token for the scope (the request's own, or
  // the "accountType" authorised), a public call's token for the account type, and the end of a
  // send made with a token from the store (a 401 drops the type's record).
  std::int32_t RequestToken(NyraRequest& request, const std::string& scope, std::string& token,
                            std::int32_t& storeType);
  std::int32_t CallToken(std::int32_t accountType, std::string& token);
  std::int32_t AfterSend(std::int32_t storeType, std::int32_t result);
  // The credential-adding handlers (2513, 2514) after their checks.
  std::int32_t AddCredentialFor(NyraRequest& request, bool switchCredential);
  // Raises the account-change event.
  static void NotifyAccountChanged();
  std::int32_t LoginByPasswordCheck(NyraContext& held, std::int32_t accountType, const std::string& username,
                                    const std::string& password, const NyraRequest* origin);
};
