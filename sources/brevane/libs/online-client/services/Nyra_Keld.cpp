#include "online-client/services/Nyra_Keld.h"

Nyra_Keld::Nyra_Keld(std::weak_ptr<NyraContext> client) : NyraFrontEnd(std::move(client)) {}

Nyra_Keld::~Nyra_Keld() = default;

std::int32_t Nyra_Keld::HandleLogin(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleAuthorize(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleAuthorizeWithAccessToken(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleAuthenticate(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleRegisterDevice(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleCreateAccount(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleResetPassword(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleAddCredential(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleAddCredentialAndSwitch(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleUnlinkCredential(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleGetPermissions(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleEncryptToken(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleRefreshAccessToken(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleCreateAlias(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleSetAlias(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleFindAlias(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleSetApproval(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleChangePassword(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleGetTransferCode(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Keld::HandleLoginWithTransferCode(NyraRequest&) { return NyraResult::kNoOperation; }

std::int32_t Nyra_Keld::Authorize(const std::string&, std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::Login(std::int32_t, const std::string&, const std::string&, const std::string&, bool,
                              const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::LoginWithPassword(std::int32_t, const std::string&, const std::string&, bool,
                                          const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::AuthorizeWithAccessToken(std::string*, const std::string&, std::int32_t, bool,
                                                 const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::AuthorizeWithPassword(std::string*, const std::string&, std::int32_t, const std::string&,
                                              const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::GetCredentialsList(std::vector<NyraResponse>*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::MergeAccounts(std::int32_t, std::int32_t, const std::string&, const std::string&,
                                      std::vector<NyraResponse>*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::GetUserInfo(std::int32_t, const std::string&, const std::string&, std::vector<NyraResponse>*,
                                    bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::Authenticate(const std::string&, const std::string&, std::int32_t, bool, const NyraCallback&,
                                     void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::RegisterDevice(std::int32_t, const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&, const std::uint32_t*,
                                       const std::uint32_t*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::CreateAccount(const std::string&, std::int32_t, const std::string&, const std::string&,
                                      const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::ResetPassword(const std::string&, std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::AddCredential(const std::string&, const std::string&, std::int32_t, std::int32_t,
                                      const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::UnlinkCredential(std::int32_t, std::int32_t, const std::string&, bool, const NyraCallback&,
                                         void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::GetPermissions(const std::string&, std::int32_t, std::int32_t, const std::string&, bool,
                                       const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::EncryptToken(const std::string&, const std::string&, std::uint8_t**, std::int32_t*, bool,
                                     const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::RefreshAccessToken(std::string*, const std::string&, const std::string&, const std::string&,
                                           bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::CreateAlias(std::int32_t, std::string*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Keld::FindAlias(std::int32_t, std::string*, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
