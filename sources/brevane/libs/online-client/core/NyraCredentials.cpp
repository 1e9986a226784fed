// The client's accounts and identity: the credential texts of the logged-in accounts, the user id,
// the global device id and the device record.
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraResult.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Keld.h"

namespace {
// Whether the client can still be reached the way the services reach it.
bool ReachableThroughAuth(NyraServiceDirectory& services) {
  return services.Get<Nyra_Keld>() && !services.Get<Nyra_Keld>()->client.expired();
}
}  // namespace

std::int32_t Nyra::GetCredentialInfo(std::int32_t accountType, std::int32_t kind, std::string& out) {
  vtwebtools::MutexLock lock(clientLock_);
  const bool initialised = IsInitialized();
  if (accountType != kAccountAnonymous) {
    if (!initialised) return NyraResult::kNotInitialized;
    if (!ReachableThroughAuth(services_) || logins_.find(accountType) == logins_.end()) return NyraResult::kNotLoggedIn;
  }
  out.clear();
  NyraLoginInfo login;
  if (initialised) {
    login = accountType == kAccountAnonymous ? anonymousLogin_ : logins_[accountType];
  } else {
    RefreshDeviceIds();
    login = NyraUtils::MakeAnonymousLogin(userIdRecord_);
  }
  const std::string typeText =
      login.type == kAccountAnonymous ? std::string("anonymous") : NyraUtils::MakeAnonymousName(accountType);
  switch (kind) {
    case kCredentialUsername:
      out += login.username;
      break;
    case kCredentialPassword:
      out += login.password;
      break;
    case kCredentialText:
      out += typeText + ":" + login.username;
      break;
    case kCredentialType:
      out += typeText;
      break;
    default:
      out += "ERROR";
      break;
  }
  return 0;
}

std::int32_t Nyra::IsAccountLoggedIn(std::int32_t accountType) {
  vtwebtools::MutexLock lock(clientLock_);
  if (!IsInitialized()) return NyraResult::kNotInitialized;
  if (accountType == kAccountAnonymous) return 0;
  if (!ReachableThroughAuth(services_)) return NyraResult::kNotLoggedIn;
  return logins_.find(accountType) != logins_.end() ? 0 : NyraResult::kNotLoggedIn;
}

void Nyra::SetLogin(const NyraLoginInfo& login) {
  vtwebtools::MutexLock lock(clientLock_);
  logins_[login.type] = login;
}

void Nyra::RemoveLogin(std::int32_t accountType) {
  vtwebtools::MutexLock lock(clientLock_);
  logins_.erase(accountType);
}

std::map<std::int32_t, NyraLoginInfo> Nyra::CopyLogins() {
  vtwebtools::MutexLock lock(clientLock_);
  std::map<std::int32_t, NyraLoginInfo> copy = logins_;
  copy[kAccountAnonymous] = anonymousLogin_;
  return copy;
}

void Nyra::RefreshDeviceIds() { userIdRecord_ = NyraDeviceId::GetUserIdLocked(); }

NyraDeviceId Nyra::GetUserIdLocked() { return NyraDeviceId::GetUserIdLocked(); }

std::int32_t Nyra::GetGlobalDeviceId(std::string& out) {
  if (!globalDeviceIdManager_) return NyraResult::kNoGlobalDeviceId;
  GlobalDeviceIdManager::DeviceInfoList list;
  std::int32_t state = 0;
  bool hasId = false;
  globalDeviceIdManager_->CopyDeviceInfo(list, &state, &hasId);
  if (state == GlobalDeviceIdManager::kFinished && hasId) {
    out = list[GlobalDeviceIdManager::kReceivedId];
    return 0;
  }
  std::string stored;
  const std::int32_t result = globalDeviceIdManager_->LoadGlobalDeviceId(stored);
  if (result != 0) return result;
  if (stored.empty()) return NyraResult::kNoGlobalDeviceId;
  out = stored;
  return 0;
}

void Nyra::SetReceivedGlobalDeviceId(const std::string& id) {
  vtwebtools::MutexLock infoLock(deviceInfoLock_);
  deviceInfo_.globalDeviceId = id;
}

NyraDeviceInfo Nyra::GetCollectedDeviceInfo() {
  vtwebtools::MutexLock infoLock(deviceInfoLock_);
  return deviceInfo_;
}
