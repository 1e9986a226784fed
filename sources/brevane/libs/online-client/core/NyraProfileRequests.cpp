// The client's part in stopping the local user profile: the profile's queued operations are
// cancelled, and the service requests its running ones wait in, so that they end.
#include <algorithm>
#include <vector>

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_Tavik.h"

void Nyra::CancelProfileRequests() {
  if (!services_.Get<Nyra_Tavik>() || !services_.Get<Nyra_Dressin>()) return;
  vtwebtools::MutexLock storageLock(services_.ServiceLock(NyraServiceDirectory::kStorageIndex));
  const std::shared_ptr<BaseServiceManager> storage =
      services_.ServiceClientLocked(NyraServiceDirectory::kStorageIndex);
  vtwebtools::MutexLock locatorLock(services_.ServiceLock(NyraServiceDirectory::kLocatorIndex));
  const std::shared_ptr<BaseServiceManager> locator =
      services_.ServiceClientLocked(NyraServiceDirectory::kLocatorIndex);
  if (storage) {
    for (std::int32_t code = NyraOpCodes::kFirstProfileOp; code <= NyraOpCodes::kLastProfileOp; ++code)
      storage->CancelAllRequests(code);
    if (locator) locator->CancelAllRequests(NyraOpCodes::kGetServerTime);
  } else if (locator) {
    locator->CancelAllRequests(NyraOpCodes::kLocateStorage);
  }
}

bool Nyra::CancelProfileOperations() {
  ThreadManager* manager = ThreadManager::GetInstance();
  ThreadManager::Worker& profileWorker =
      manager->GetWorker(ThreadManager::WorkerIndexForOpCode(NyraOpCodes::kFirstProfileOp));
  ThreadManager::Worker& timeWorker =
      manager->GetWorker(ThreadManager::WorkerIndexForOpCode(NyraOpCodes::kGetServerTime));
  auto isProfileCode = [](std::int32_t code) {
    return code >= NyraOpCodes::kFirstProfileOp && code <= NyraOpCodes::kLastProfileOp;
  };
  for (std::int32_t code = NyraOpCodes::kFirstProfileOp; code <= NyraOpCodes::kLastProfileOp; ++code)
    profileWorker.CancelQueued(code);
  timeWorker.CancelQueued(NyraOpCodes::kGetServerTime);
  const std::vector<std::int32_t> running = profileWorker.RunningOpCodes();
  const std::vector<std::int32_t> queued = profileWorker.QueuedOpCodes();
  const bool pending = std::any_of(running.begin(), running.end(), isProfileCode) ||
                       std::any_of(queued.begin(), queued.end(), isProfileCode);
  // A running operation may be waiting for its service: its requests are cancelled so it ends.
  if (pending) CancelProfileRequests();
  return pending;
}
