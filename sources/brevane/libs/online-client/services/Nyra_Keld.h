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
#include <tuple>
#include <vector>

#include "online-client/core/NyraAuthorization.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTaskArgs.h"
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
  // The authentication service's address as the locator gave it: 0; -21 before initialisation;
  // 811 once the client is gone; -303 before the authentication client exists; 404 when it is
  // empty (out unchanged on every failure).
  std::int32_t GetServiceUrl(std::string& url);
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

  // The arguments of the queued public calls, one struct per operation (NyraTaskArgs): the public
  // call queues its struct and the operation table's row reads the same struct back. A struct that
  // adds to another's arguments derives from it. The names in the task's parameters that more than
  // one struct uses:
  static constexpr char kScopeKey[] = "scope";
  static constexpr char kCredentialTypeKey[] = "credentialType";
  static constexpr char kLanguageKey[] = "language";

  // Op 2502 (Authorize).
  struct AuthorizeArgs {
    std::string scope;
    std::int32_t accountType = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kServiceName, &AuthorizeArgs::scope),
                             Field(NyraParameterNames::kAccountType, &AuthorizeArgs::accountType));
    }
  };
  // Op 2503 (RequestAccessToken); the token's text travels in the task's slot 1.
  struct AccessTokenArgs {
    std::string scope;
    std::int32_t accountType = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(kScopeKey, &AccessTokenArgs::scope),
                             Field(NyraParameterNames::kAccountType, &AccessTokenArgs::accountType));
    }
  };
  // Op 2504 (AuthorizeWithPassword).
  struct PasswordTokenArgs : AccessTokenArgs {
    std::string username;
    std::string password;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(AccessTokenArgs::Members(),
                            std::make_tuple(Field(NyraParameterNames::kUsername, &PasswordTokenArgs::username),
                                            Field(NyraParameterNames::kPassword, &PasswordTokenArgs::password)));
    }
  };
  // Op 2501 without a scope (LoginWithPassword), 2507 (GetUserInfo).
  struct LoginArgs {
    std::int32_t accountType = 0;
    std::string username;
    std::string password;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &LoginArgs::accountType),
                             Field(NyraParameterNames::kUsername, &LoginArgs::username),
                             Field(NyraParameterNames::kPassword, &LoginArgs::password));
    }
  };
  // Op 2501 with a scope (Login): a task whose "scope" is present and not null.
  struct ScopedLoginArgs : LoginArgs {
    std::string scope;
    static constexpr auto Members() {
      return std::tuple_cat(LoginArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kScopeKey, &ScopedLoginArgs::scope)));
    }
  };
  // Op 2506 (GetMergeConflicts).
  struct MergeConflictsArgs {
    std::int32_t accountType1 = 0;
    std::int32_t accountType2 = 0;
    std::string username2;
    std::string password2;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field("accountType1", &MergeConflictsArgs::accountType1),
                             Field("accountType2", &MergeConflictsArgs::accountType2),
                             Field("username2", &MergeConflictsArgs::username2),
                             Field("password2", &MergeConflictsArgs::password2));
    }
  };
  // Op 2508 (Authenticate).
  struct AuthenticateArgs {
    std::string username;
    std::string password;
    std::int32_t credentialType = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kUsername, &AuthenticateArgs::username),
                             Field(NyraParameterNames::kPassword, &AuthenticateArgs::password),
                             Field(kCredentialTypeKey, &AuthenticateArgs::credentialType));
    }
  };
  // Op 2511 (CreateAccount).
  struct CreateAccountArgs : AuthenticateArgs {
    std::string contactAddress;
    std::string language;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(AuthenticateArgs::Members(),
                            std::make_tuple(Field("contact_address", &CreateAccountArgs::contactAddress),
                                            Field(kLanguageKey, &CreateAccountArgs::language)));
    }
  };
  // Op 2509 (RegisterDevice); an absent width or height is sent as 0.
  struct RegisterDeviceArgs {
    std::int32_t accountType = 0;
    std::string model;
    std::string carrier;
    std::string country;
    std::string language;
    std::string firmware;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &RegisterDeviceArgs::accountType),
                             Field("model", &RegisterDeviceArgs::model), Field("carrier", &RegisterDeviceArgs::carrier),
                             Field(NyraParameterNames::kCountry, &RegisterDeviceArgs::country),
                             Field(kLanguageKey, &RegisterDeviceArgs::language),
                             Field("firmware", &RegisterDeviceArgs::firmware),
                             Field("width", &RegisterDeviceArgs::width), Field("height", &RegisterDeviceArgs::height));
    }
  };
  // Op 2512 (ResetPassword).
  struct ResetPasswordArgs {
    std::string username;
    std::int32_t accountType = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kUsername, &ResetPasswordArgs::username),
                             Field(NyraParameterNames::kAccountType, &ResetPasswordArgs::accountType));
    }
  };
  // Op 2513 (AddCredential).
  struct AddCredentialArgs {
    std::string username;
    std::string password;
    std::int32_t credentialType = 0;
    std::int32_t credentialsToLinkTo = 0;
    std::string ifExists;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kUsername, &AddCredentialArgs::username),
                             Field(NyraParameterNames::kPassword, &AddCredentialArgs::password),
                             Field(NyraParameterNames::kCredentialType, &AddCredentialArgs::credentialType),
                             Field(NyraParameterNames::kCredentialsToLinkTo, &AddCredentialArgs::credentialsToLinkTo),
                             Field(NyraParameterNames::kIfExists, &AddCredentialArgs::ifExists));
    }
  };
  // Op 2515 (UnlinkCredential).
  struct UnlinkCredentialArgs {
    std::int32_t accountType = 0;
    std::int32_t credentialType = 0;
    std::string credentialUsername;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field("account_type", &UnlinkCredentialArgs::accountType),
                             Field(NyraParameterNames::kCredentialType, &UnlinkCredentialArgs::credentialType),
                             Field("credential_username", &UnlinkCredentialArgs::credentialUsername));
    }
  };
  // Op 2516 (GetPermissions).
  struct PermissionsArgs {
    std::string username;
    std::int32_t accountType = 0;
    std::int32_t credentialsToLinkTo = 0;
    std::string scopes;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kUsername, &PermissionsArgs::username),
                             Field(NyraParameterNames::kAccountType, &PermissionsArgs::accountType),
                             Field(NyraParameterNames::kCredentialsToLinkTo, &PermissionsArgs::credentialsToLinkTo),
                             Field("scopes", &PermissionsArgs::scopes));
    }
  };
  // Op 2517 (EncryptToken); the bytes travel in the task's slots.
  struct EncryptTokenArgs {
    std::string token;
    std::string nonce;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field("token", &EncryptTokenArgs::token), Field("nonce", &EncryptTokenArgs::nonce));
    }
  };
  // Op 2519 (RefreshAccessToken); the answer's text travels in the task's slot 1.
  struct RefreshTokenArgs {
    std::string grantType;
    std::string refreshToken;
    std::string scope;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field("grant_type", &RefreshTokenArgs::grantType),
                             Field("refresh_token", &RefreshTokenArgs::refreshToken),
                             Field(kScopeKey, &RefreshTokenArgs::scope));
    }
  };
  // Op 2520 (CreateAlias): NyraTaskArgs::AccountArgs; the alias travels in the task's slot 1.
  // Op 2522 (FindAlias).
  struct FindAliasArgs : NyraTaskArgs::AccountArgs {
    std::string alias;
    static constexpr auto Members() {
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field("alias", &FindAliasArgs::alias)));
    }
  };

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
  // The token call every account operation with a token shares: the token (a request's for the
  // scope, or a public call's for the account type), the service client (-303 without one), the
  // send, whose result it returns, and AfterSend. The first failure is returned unsent.
  template <typename Send>
  std::int32_t SendWithRequestToken(NyraRequest& request, const std::string& scope, Send&& send);
  template <typename Send>
  std::int32_t SendWithCallToken(std::int32_t accountType, Send&& send);
  // The credential-adding handlers (2513, 2514) after their checks.
  std::int32_t AddCredentialFor(NyraRequest& request, bool switchCredential);
  // Raises the account-change event.
  static void NotifyAccountChanged();
  std::int32_t LoginByPasswordCheck(NyraContext& held, std::int32_t accountType, const std::string& username,
                                    const std::string& password, const NyraRequest* origin);
};
