#pragma once
// Front-end of the authentication service: logins, authorisation of scopes and access tokens, account
// and credential operations, device registration.
// Its operations take the two forms NyraFrontEnd describes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraFrontEnd.h"

class Nyra_Keld : public NyraFrontEnd {
 public:
  explicit Nyra_Keld(std::weak_ptr<NyraContext> client);
  ~Nyra_Keld() override;

  // Request handlers.
  virtual std::int32_t HandleLogin(NyraRequest& request);
  virtual std::int32_t HandleAuthorize(NyraRequest& request);
  virtual std::int32_t HandleAuthorizeWithAccessToken(NyraRequest& request);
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
  virtual std::int32_t HandleSetAlias(NyraRequest& request);
  virtual std::int32_t HandleFindAlias(NyraRequest& request);
  virtual std::int32_t HandleSetApproval(NyraRequest& request);
  virtual std::int32_t HandleChangePassword(NyraRequest& request);
  virtual std::int32_t HandleGetTransferCode(NyraRequest& request);
  virtual std::int32_t HandleLoginWithTransferCode(NyraRequest& request);

  // Public calls.
  virtual std::int32_t Authorize(const std::string& scope, std::int32_t accountType, bool async,
                                 const NyraCallback& callback, void* userData);
  virtual std::int32_t Login(std::int32_t accountType, const std::string& username, const std::string& password,
                             const std::string& scope, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t LoginWithPassword(std::int32_t accountType, const std::string& username,
                                         const std::string& password, bool async, const NyraCallback& callback,
                                         void* userData);
  virtual std::int32_t AuthorizeWithAccessToken(std::string* accessToken, const std::string& scope,
                                                std::int32_t accountType, bool async, const NyraCallback& callback,
                                                void* userData);
  virtual std::int32_t AuthorizeWithPassword(std::string* accessToken, const std::string& scope,
                                             std::int32_t accountType, const std::string& username,
                                             const std::string& password, bool async, const NyraCallback& callback,
                                             void* userData);
  virtual std::int32_t GetCredentialsList(std::vector<NyraResponse>* resultList, bool async,
                                          const NyraCallback& callback, void* userData);
  virtual std::int32_t MergeAccounts(std::int32_t accountType1, std::int32_t accountType2, const std::string& username2,
                                     const std::string& password2, std::vector<NyraResponse>* resultList, bool async,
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
};
