// The client's forwarding calls and the synchronous forms of the locator's and the authentication
// front-end's calls. None checks anything itself: the front-end's call does.
#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_Keld.h"

std::int32_t Nyra::GetServerTime(std::int64_t* seconds, bool async, const NyraCallback& callback, void* userData) {
  // Needs the locator front-end to be present in the services already, because the pointer is
  // dereferenced at once. If the call is queued as a task, row 3001 reads the seconds pointer back
  // from slot 1, so the caller's variable must still exist when the job runs.
  return services_.Get<Nyra_Dressin>()->GetServerTime(seconds, async, callback, userData);
}

std::int32_t Nyra::GetServiceUrl(const std::string& serviceName, std::string* url, bool async,
                                 const NyraCallback& callback, void* userData) {
  // When queued, the url pointer travels in slot 1 of the task in the same way, and the task
  // completes with the locate code of the named service instead of 3002.
  return services_.Get<Nyra_Dressin>()->GetServiceUrl(serviceName, url, async, callback, userData);
}

std::int32_t Nyra::Authorize(const std::string& scope, std::int32_t accountType, bool async,
                             const NyraCallback& callback, void* userData) {
  return services_.Get<Nyra_Keld>()->Authorize(scope, accountType, async, callback, userData);
}

// From here on the calls take the front-end by reference and pass async false with a null user
// pointer. The callback therefore gets no user data from these forms.
std::int32_t Nyra::GetServiceUrlFromTable(Nyra_Dressin& locator, std::int32_t accountType,
                                          const std::string& serviceName, std::string* url,
                                          const NyraCallback& callback) {
  return locator.GetServiceUrlFromTable(accountType, serviceName, url, false, callback, nullptr);
}

std::int32_t Nyra::GetCredentialsList(Nyra_Keld& keld, std::vector<NyraResponse>* resultList,
                                      const NyraCallback& callback) {
  return keld.GetCredentialsList(resultList, false, callback, nullptr);
}

std::int32_t Nyra::Authenticate(Nyra_Keld& keld, const std::string& username, const std::string& password,
                                std::int32_t credentialType, const NyraCallback& callback) {
  return keld.Authenticate(username, password, credentialType, false, callback, nullptr);
}

// The credential type stands between user name and password here, while Authenticate and
// AddCredential take it after both.
std::int32_t Nyra::CreateAccount(Nyra_Keld& keld, const std::string& username, std::int32_t credentialType,
                                 const std::string& password, const std::string& contactAddress,
                                 const std::string& language, const NyraCallback& callback) {
  return keld.CreateAccount(username, credentialType, password, contactAddress, language, false, callback, nullptr);
}

std::int32_t Nyra::ResetPassword(Nyra_Keld& keld, const std::string& username, std::int32_t accountType,
                                 const NyraCallback& callback) {
  return keld.ResetPassword(username, accountType, false, callback, nullptr);
}

// credentialType and credentialsToLinkTo are neighbouring integers, so exchanging them compiles
// without a warning.
std::int32_t Nyra::AddCredential(Nyra_Keld& keld, const std::string& username, const std::string& password,
                                 std::int32_t credentialType, std::int32_t credentialsToLinkTo,
                                 const std::string& ifExists, const NyraCallback& callback) {
  return keld.AddCredential(username, password, credentialType, credentialsToLinkTo, ifExists, false, callback,
                            nullptr);
}

std::int32_t Nyra::GetPermissions(Nyra_Keld& keld, const std::string& username, std::int32_t accountType,
                                  std::int32_t credentialsToLinkTo, const std::string& scopes,
                                  const NyraCallback& callback) {
  return keld.GetPermissions(username, accountType, credentialsToLinkTo, scopes, false, callback, nullptr);
}

// data is the address of the caller's buffer pointer, which lets the callee set that pointer. The
// queued row reads the same pair from slots 1 and 2.
std::int32_t Nyra::EncryptToken(Nyra_Keld& keld, const std::string& token, const std::string& nonce,
                                std::uint8_t** data, std::int32_t* dataSize, const NyraCallback& callback) {
  return keld.EncryptToken(token, nonce, data, dataSize, false, callback, nullptr);
}

// grantType, refreshToken and scope are three texts in a row; only their position tells them
// apart.
std::int32_t Nyra::RefreshAccessToken(Nyra_Keld& keld, std::string* answer, const std::string& grantType,
                                      const std::string& refreshToken, const std::string& scope,
                                      const NyraCallback& callback) {
  return keld.RefreshAccessToken(answer, grantType, refreshToken, scope, false, callback, nullptr);
}

std::int32_t Nyra::CreateAlias(Nyra_Keld& keld, std::int32_t accountType, std::string* alias,
                               const NyraCallback& callback) {
  return keld.CreateAlias(accountType, alias, false, callback, nullptr);
}

// found is the output and alias the input, whereas in CreateAlias the parameter called alias is
// the output.
std::int32_t Nyra::FindAlias(Nyra_Keld& keld, std::int32_t accountType, std::string* found, const std::string& alias,
                             const NyraCallback& callback) {
  return keld.FindAlias(accountType, found, alias, false, callback, nullptr);
}

std::int32_t Nyra::RegisterDevice(Nyra_Keld& keld, std::int32_t accountType, const std::string& model,
                                  const std::string& carrier, const std::string& country, const std::string& language,
                                  const std::string& firmware, const std::uint32_t* width, const std::uint32_t* height,
                                  const NyraCallback& callback) {
  // width and height are handed on as addresses and not read here, so both values must stay alive
  // for the length of the call.
  return keld.RegisterDevice(accountType, model, carrier, country, language, firmware, width, height, false, callback,
                             nullptr);
}

// The form without a scope. The queued row of kLogin chooses between this operation and Login by
// whether the task carries a scope that is not null.
std::int32_t Nyra::LoginWithPassword(Nyra_Keld& keld, std::int32_t accountType, const std::string& username,
                                     const std::string& password, const NyraCallback& callback) {
  return keld.LoginWithPassword(accountType, username, password, false, callback, nullptr);
}

std::int32_t Nyra::Login(Nyra_Keld& keld, std::int32_t accountType, const std::string& username,
                         const std::string& password, const std::string& scope, const NyraCallback& callback) {
  return keld.Login(accountType, username, password, scope, false, callback, nullptr);
}
