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
  vtwebtools::MutexLock storage_lock(services_.ServiceLock(NyraServiceDirectory::kStorageIndex));
  const std::shared_ptr<BaseServiceManager> storage =
      services_.ServiceClientLocked(NyraServiceDirectory::kStorageIndex);
  vtwebtools::MutexLock locator_lock(services_.ServiceLock(NyraServiceDirectory::kLocatorIndex));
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
  ThreadManager::Worker& profile_worker =
      manager->GetWorker(ThreadManager::WorkerIndexForOpCode(NyraOpCodes::kFirstProfileOp));
  ThreadManager::Worker& time_worker =
      manager->GetWorker(ThreadManager::WorkerIndexForOpCode(NyraOpCodes::kGetServerTime));
  auto is_profile_code = [](std::int32_t code) {
    return code >= NyraOpCodes::kFirstProfileOp && code <= NyraOpCodes::kLastProfileOp;
  };
  for (std::int32_t code = NyraOpCodes::kFirstProfileOp; code <= NyraOpCodes::kLastProfileOp; ++code)
    profile_worker.CancelQueued(code);
  time_worker.CancelQueued(NyraOpCodes::kGetServerTime);
  const std::vector<std::int32_t> running = profile_worker.RunningOpCodes();
  const std::vector<std::int32_t> queued = profile_worker.QueuedOpCodes();
  const bool pending = std::any_of(running.begin(), running.end(), is_profile_code) ||
                       std::any_of(queued.begin(), queued.end(), is_profile_code);
  // A running operation may be waiting for its service: its requests are cancelled so it ends.
  if (pending) CancelProfileRequests();
  return pending;
}
