// The authentication client's account operations: one request each, built from the caller's values
// and sent through the client's queue. Passwords travel in POST bodies only; none of these writes a
// log line.
#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Keld.h"
#include "vtwebtools/Codec.h"

namespace {

bool HasTypeName(std::int32_t accountType) {
  return accountType >= kAccountFacebook && accountType <= kAccountPhoneNumber;
}

// "type:user", the credential text that travels as one encoded value.
std::string CredentialText(std::int32_t accountType, const std::string& username) {
  return NyraUtils::MakeAnonymousName(accountType) + ":" + username;
}

// "/type:user" with the two encoded one by one, so the colon stays; an empty user name drops it.
std::string CredentialPath(std::int32_t accountType, const std::string& username) {
  std::string path = "/";
  vtwebtools::Codec::EncodeUrlRFC3986(NyraUtils::MakeAnonymousName(accountType), path);
  BaseServiceManager::AppendEncodedParam(path, ":", username);
  return path;
}

// Whether the origin asks for conflicts to be left unresolved: a "resolve_conflicts" that is
// present, not null, and false (false, zero, an empty text or an empty container).
bool KeepsConflicts(const NyraRequest* origin) {
  if (!origin) return false;
  const Json::Value& params = origin->State().params;
  if (!params.isObject() || !params.isMember(NyraParameterNames::kResolveConflicts)) return false;
  const Json::Value& value = params[NyraParameterNames::kResolveConflicts];
  return !value.isNull() && !NyraUtils::ParameterAsFlag(value);
}

}  // namespace

ServiceRequestPtr Keld::NewRequest(std::int32_t opCode, std::int32_t method, const NyraRequest* origin) {
  const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
  request->opCode = opCode;
  request->method = method;
  request->urlPrefix = "https://";
  return request;
}

std::string Keld::UIntToString(std::uint32_t value) { return std::to_string(value); }

std::int32_t Keld::GetUserInfo(std::uint8_t*& data, std::int32_t& size, const std::string& accessToken,
                               const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetUserInfo, ServiceRequest::kGet, origin);
  request->path = "/users/me";
  AppendEncodedParam(request->data, "access_token=", accessToken);
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Keld::RegisterDevice(const std::string& accessToken, const std::string& model, const std::string& carrier,
                                  const std::string& country, const std::string& language, const std::string& firmware,
                                  const std::uint32_t* width, const std::uint32_t* height,
                                  const std::string& downloadCode, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kRegisterDevice, ServiceRequest::kPost, origin);
  request->path = "/devices/mydevice";
  std::string& params = request->data;
  AppendEncodedParam(params, "access_token=", accessToken);
  AppendEncodedParam(params, "&model=", model);
  AppendEncodedParam(params, "&carrier=", carrier);
  AppendEncodedParam(params, "&country=", country);
  AppendEncodedParam(params, "&language=", language);
  AppendEncodedParam(params, "&firmware=", firmware);
  AppendEncodedParam(params, "&download_code=", downloadCode);
  const std::uint32_t w = width ? *width : 0;
  const std::uint32_t h = height ? *height : 0;
  if (w != 0 && h != 0) AppendEncodedParam(params, "&resolution=", UIntToString(w) + "x" + UIntToString(h));
  return SendCompleteRequest(request);
}

std::int32_t Keld::CreateAccount(const std::string& username, std::int32_t credentialType, const std::string& password,
                                 const std::string& contactAddress, const std::string& language,
                                 const NyraRequest* origin) {
  if (!HasTypeName(credentialType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kCreateAccount, ServiceRequest::kPost, origin);
  request->path = CredentialPath(credentialType, username);
  AppendEncodedParam(request->data, "password=", password);
  AppendEncodedParam(request->data, "&contact_address=", contactAddress);
  AppendEncodedParam(request->data, "&language=", language);
  return SendCompleteRequest(request);
}

std::int32_t Keld::ResetPassword(const std::string& username, std::int32_t accountType, const NyraRequest* origin) {
  if (!HasTypeName(accountType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kResetPassword, ServiceRequest::kPost, origin);
  request->path = CredentialPath(accountType, username) + "/password";
  return SendCompleteRequest(request);
}

std::int32_t Keld::AddCredential(const std::string& username, const std::string& password, std::int32_t credentialType,
                                 const std::string& accessToken, const std::string& ifExists,
                                 const NyraRequest* origin) {
  if (!HasTypeName(credentialType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kAddCredential, ServiceRequest::kPost, origin);
  request->path = "/users/me/credentials";
  std::string& params = request->data;
  AppendEncodedParam(params, "credential=", CredentialText(credentialType, username));
  AppendEncodedParam(params, "&password=", password);
  AppendEncodedParam(params, "&access_token=", accessToken);
  AppendEncodedParam(params, "&if_exists=", ifExists);
  if (KeepsConflicts(origin)) AppendEncodedParam(params, "&resolve_conflicts=", NyraParameterNames::kFalse);
  return SendCompleteRequest(request);
}

std::int32_t Keld::UnlinkCredential(std::int32_t credentialType, const std::string& credentialUsername,
                                    const std::string& accessToken, const NyraRequest* origin) {
  if (!HasTypeName(credentialType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kUnlinkCredential, ServiceRequest::kPost, origin);
  request->path = "/users/me/credentials/";
  vtwebtools::Codec::EncodeUrlRFC3986(CredentialText(credentialType, credentialUsername), request->path);
  request->path += "/unlink";
  AppendEncodedParam(request->data, "access_token=", accessToken);
  return SendCompleteRequest(request);
}

std::int32_t Keld::GetPermissions(const std::string& username, std::int32_t credentialType,
                                  const std::string& accessToken, const std::string& scope, const NyraRequest* origin) {
  if (!HasTypeName(credentialType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetPermissions, ServiceRequest::kPost, origin);
  request->path = "/me/permissions";
  std::string& params = request->data;
  AppendEncodedParam(params, "username=", username);
  AppendEncodedParam(params, "&access_token=", accessToken);
  AppendEncodedParam(params, "&credential_type=", NyraUtils::MakeAnonymousName(credentialType));
  AppendEncodedParam(params, "&scope=", scope);
  return SendCompleteRequest(request);
}

std::int32_t Keld::EncryptToken(const std::string& token, const std::string& nonce, std::uint8_t*& data,
                                std::int32_t& size, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kEncryptToken, ServiceRequest::kPost, origin);
  request->path = "/encrypt_token";
  AppendEncodedParam(request->data, "access_token=", token);
  AppendEncodedParam(request->data, "&nonce=", nonce);
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Keld::CreateAlias(std::string& answer, const std::string& accessToken, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kCreateAlias, ServiceRequest::kPost, origin);
  request->path = "/games/mygame/alias";
  AppendEncodedParam(request->data, "access_token=", accessToken);
  return SendCompleteRequestString(request, answer);
}

std::int32_t Keld::FindAlias(std::string& answer, const std::string& alias, const std::string& accessToken,
                             const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kFindAlias, ServiceRequest::kGet, origin);
  request->path = "/games/mygame/alias";
  AppendEncodedParam(request->path, "/", alias);
  AppendEncodedParam(request->data, "access_token=", accessToken);
  return SendCompleteRequestString(request, answer);
}

std::int32_t Keld::SetApproval(const std::string& accessToken, const std::string& approvalType,
                               const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kSetApproval, ServiceRequest::kGet, origin);
  request->path = "/users/me/approvals/";
  vtwebtools::Codec::EncodeUrlRFC3986(approvalType, request->path);
  request->path += "/set";
  AppendEncodedParam(request->data, "access_token=", accessToken);
  AppendEncodedParam(request->data, "&granted=", "False");
  return SendCompleteRequest(request);
}

std::int32_t Keld::ChangePassword(const std::string& accessToken, std::int32_t accountType, const std::string& username,
                                  const std::string& newPassword, const std::string& gamespace,
                                  const NyraRequest* origin) {
  if (!HasTypeName(accountType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kChangePassword, ServiceRequest::kPost, origin);
  request->path = "/users/me";
  AppendEncodedParam(request->path, "/", CredentialText(accountType, username));
  request->path += "/change_password";
  std::string& params = request->data;
  AppendEncodedParam(params, "access_token=", accessToken);
  AppendEncodedParam(params, "&password=", newPassword);
  AppendEncodedParam(params, "&gamespace=", gamespace);
  return SendCompleteRequest(request);
}

std::int32_t Keld::GetTransferCode(std::string& answer, const std::string& accessToken, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetTransferCode, ServiceRequest::kPost, origin);
  request->path = "/users/me/transfer_code";
  AppendEncodedParam(request->data, "access_token=", accessToken);
  return SendCompleteRequestString(request, answer);
}
