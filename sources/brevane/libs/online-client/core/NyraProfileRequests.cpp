// The client's part in stopping the local user profile: its service requests are cancelled so
// that the profile's running operations end.
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_Tavik.h"

namespace {
constexpr std::int32_t kStorageIndex = 1;
}  // namespace

void Nyra::CancelProfileRequests() {
  if (!storageFrontEnd || !locatorFrontEnd) return;
  vtwebtools::MutexLock storage_lock(storageFrontEnd->lock);
  const std::shared_ptr<BaseServiceManager> storage = serviceClients[kStorageIndex];
  vtwebtools::MutexLock locator_lock(locatorFrontEnd->lock);
  const std::shared_ptr<BaseServiceManager> locator = serviceClients[Nyra_Dressin::kServiceIndex];
  if (storage) {
    for (std::int32_t code = NyraOpCodes::kFirstProfileOp; code <= NyraOpCodes::kLastProfileOp; ++code)
      storage->CancelAllRequests(code);
    if (locator) locator->CancelAllRequests(NyraOpCodes::kGetServerTime);
  } else if (locator) {
    locator->CancelAllRequests(NyraOpCodes::kLocateStorage);
  }
}
