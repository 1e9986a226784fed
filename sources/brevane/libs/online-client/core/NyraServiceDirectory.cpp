/*
 * Hands out one shared client per service index, so a slot can be emptied or refilled while a
 * caller still works with the client it took. Making and closing a client hold the index's
 * creation lock for the whole step and take the ServiceLock inside it, just to read or swap the
 * slot; that order must be kept. Once CloseServiceClient has marked an index, CreateServiceClient
 * refuses it until Reopen.
 */
#include "online-client/core/NyraServiceDirectory.h"

#include "online-client/core/NyraContext.h"

namespace {
bool InRange(std::int32_t index) { return index >= 0 && index < NyraServiceDirectory::kServiceCount; }
}  // namespace

NyraServiceDirectory::NyraServiceDirectory() = default;

NyraServiceDirectory::~NyraServiceDirectory() {
  // The reverse of the set-up's order: auth, storage, messaging, leaderboard, social, asset,
  // config, global device id, locator, data centres.
  for (const std::int32_t index : {kDataCenterIndex, kLocatorIndex, kGlobalIdIndex, kConfigIndex, kAssetIndex,
                                   kSocialIndex, kLeaderboardIndex, kMessageIndex, kStorageIndex, kAuthIndex})
    frontEnds_[static_cast<std::size_t>(index)].reset();
}

// Index 1 gives the storage front-end's lock once that front-end is set and the shared lock
// before; 3, 15 and an index out of range give the shared lock. Front-ends must be in place before
// threads use their indexes, or two callers could hold different locks for one slot.
vtwebtools::Mutex& NyraServiceDirectory::ServiceLock(std::int32_t index) {
  if (index == kClientIndex) return ownServiceLock;
  // The global device id front-end's lock guards its own client, not the index.
  if (InRange(index) && index != kGlobalIdIndex) {
    if (NyraFrontEnd* frontEnd = frontEnds_[static_cast<std::size_t>(index)].get()) return frontEnd->lock;
  }
  return sharedServiceLock;
}

std::shared_ptr<BaseServiceManager> NyraServiceDirectory::GetServiceClient(std::int32_t index) {
  if (!InRange(index)) return nullptr;
  vtwebtools::MutexLock lock(ServiceLock(index));
  return serviceClients_[static_cast<std::size_t>(index)];
}

std::shared_ptr<BaseServiceManager> NyraServiceDirectory::ServiceClientLocked(std::int32_t index) {
  if (!InRange(index)) return nullptr;
  return serviceClients_[static_cast<std::size_t>(index)];
}

void NyraServiceDirectory::SetServiceClient(std::int32_t index, std::shared_ptr<BaseServiceManager> serviceClient) {
  if (!InRange(index)) return;
  std::shared_ptr<BaseServiceManager> previous;
  {
    vtwebtools::MutexLock lock(ServiceLock(index));
    previous.swap(serviceClients_[static_cast<std::size_t>(index)]);
    serviceClients_[static_cast<std::size_t>(index)] = std::move(serviceClient);
  }
  // A client replaced here goes with its last user, outside the lock.
}

// The index is closed even when it held no client. The caller gets the directory's reference and
// so decides when to let the client go.
std::shared_ptr<BaseServiceManager> NyraServiceDirectory::CloseServiceClient(std::int32_t index) {
  if (!InRange(index)) return nullptr;
  // The creation lock first, as CreateServiceClient takes it: a client being made now is either
  // taken here or never put in.
  vtwebtools::MutexLock create(serviceCreateLocks_[static_cast<std::size_t>(index)]);
  closed_[static_cast<std::size_t>(index)] = true;
  std::shared_ptr<BaseServiceManager> taken;
  vtwebtools::MutexLock lock(ServiceLock(index));
  taken.swap(serviceClients_[static_cast<std::size_t>(index)]);
  return taken;
}

void NyraServiceDirectory::Reopen() {
  for (std::size_t index = 0; index < serviceCreateLocks_.size(); ++index) {
    vtwebtools::MutexLock create(serviceCreateLocks_[index]);
    closed_[index] = false;
  }
}

bool NyraServiceDirectory::CreateServiceClient(std::int32_t index, const ServiceClientMaker& make) {
  if (!InRange(index)) return false;
  vtwebtools::MutexLock create(serviceCreateLocks_[static_cast<std::size_t>(index)]);
  if (closed_[static_cast<std::size_t>(index)]) return false;
  // The maker runs without the slot's lock, so readers do not wait for it, and a second caller
  // finds the first one's client here. A null from the maker leaves the slot empty and gives
  // false.
  if (GetServiceClient(index)) return true;
  SetServiceClient(index, make(*NyraContext::InitializeHttp()));
  return GetServiceClient(index) != nullptr;
}

const char* NyraServiceDirectory::ServiceName(std::int32_t index) {
  // The position is the service index, so the order is fixed: 11 is "dressin", 15 is
  // "globalidservice".
  static const char* const kNames[kServiceCount] = {
      nullptr, "storage", "message", "feeds",  "leaderboard", "social",   "asset",           "matchmaker",  "lottery",
      "voice", "auth",    "dressin", "config", "alert",       "schedule", "globalidservice", "transaction", nullptr};
  return InRange(index) ? kNames[index] : nullptr;
}

// The index is not checked: it must be 0 to 17.
std::string& NyraServiceDirectory::ServiceUrl(std::int32_t index) {
  return serviceUrls_[static_cast<std::size_t>(index)];
}
