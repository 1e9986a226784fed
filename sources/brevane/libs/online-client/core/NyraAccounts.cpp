#include "online-client/core/NyraAccounts.h"

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraResult.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Keld.h"
#include "vtwebtools/Codec.h"

namespace NyraUtils {

std::string MakeAnonymousName(std::int32_t accountType) {
  static const char* const kTexts[] = {
      "facebook",  "google", "msnlive", "xboxlive", "steam",     "kakao",           "tango",       "vtllive",
      "keld",      "gree",   "twitter", "game",     "ldap",      "weibo",           "gamecenter",  "renren",
      "vkontakte", "ghost",  "letv",    "dev",      "anonymous", "googleplaygames", "phone_number"};
  if (accountType < 0 || accountType >= static_cast<std::int32_t>(sizeof kTexts / sizeof kTexts[0])) return {};
  return kTexts[accountType];
}

NyraLoginInfo MakeAnonymousLogin(const NyraDeviceId& userId) {
  std::string bytes = "iphone_";
  bytes.append(reinterpret_cast<const char*>(userId.id), NyraDeviceId::kIdSize);
  NyraLoginInfo login;
  login.type = kAccountAnonymous;
  vtwebtools::Codec::EncodeBase64(bytes.data(), bytes.size(), login.username, 0);
  login.password = userId.password;
  return login;
}

}  // namespace NyraUtils

namespace {
// Whether the client can still be reached the way the services reach it.
bool ReachableThroughAuth(Nyra& nyra) { return nyra.authFrontEnd && !nyra.authFrontEnd->client.expired(); }
}  // namespace

std::int32_t Nyra::GetCredentialInfo(std::int32_t accountType, std::int32_t kind, std::string& out) {
  vtwebtools::MutexLock lock(clientLock);
  const bool initialised = IsInitialized();
  if (accountType != kAccountAnonymous) {
    if (!initialised) return NyraResult::kNotInitialized;
    if (!ReachableThroughAuth(*this) || logins.find(accountType) == logins.end()) return NyraResult::kNotLoggedIn;
  }
  out.clear();
  NyraLoginInfo login;
  if (initialised) {
    login = accountType == kAccountAnonymous ? anonymousLogin : logins[accountType];
  } else {
    RefreshDeviceIds();
    login = NyraUtils::MakeAnonymousLogin(userIdRecord);
  }
  const std::string type_text =
      login.type == kAccountAnonymous ? std::string("anonymous") : NyraUtils::MakeAnonymousName(accountType);
  switch (kind) {
    case kCredentialUsername:
      out += login.username;
      break;
    case kCredentialPassword:
      out += login.password;
      break;
    case kCredentialText:
      out += type_text + ":" + login.username;
      break;
    case kCredentialType:
      out += type_text;
      break;
    default:
      out += "ERROR";
      break;
  }
  return 0;
}

std::int32_t Nyra::IsAccountLoggedIn(std::int32_t accountType) {
  vtwebtools::MutexLock lock(clientLock);
  if (!IsInitialized()) return NyraResult::kNotInitialized;
  if (accountType == kAccountAnonymous) return 0;
  if (!ReachableThroughAuth(*this)) return NyraResult::kNotLoggedIn;
  return logins.find(accountType) != logins.end() ? 0 : NyraResult::kNotLoggedIn;
}

void Nyra::RefreshDeviceIds() { userIdRecord = NyraDeviceId::GetUserIdLocked(); }

NyraDeviceId Nyra::GetUserIdLocked() { return NyraDeviceId::GetUserIdLocked(); }

std::int32_t Nyra::GetGlobalDeviceId(std::string& out) {
  if (!globalDeviceIdManager) return NyraResult::kNoGlobalDeviceId;
  GlobalDeviceIdManager::DeviceInfoList list;
  std::int32_t state = 0;
  bool has_id = false;
  globalDeviceIdManager->CopyDeviceInfo(list, &state, &has_id);
  if (state == GlobalDeviceIdManager::kFinished && has_id) {
    out = list[GlobalDeviceIdManager::kReceivedId];
    return 0;
  }
  std::string stored;
  const std::int32_t result = globalDeviceIdManager->LoadGlobalDeviceId(stored);
  if (result != 0) return result;
  if (stored.empty()) return NyraResult::kNoGlobalDeviceId;
  out = stored;
  return 0;
}
