#pragma once
// The client's services: one front-end object per online service (the services' public
// operations, in both forms) and one service client per service index, with the name the locator
// knows each index by, the lock of each index and the lock a front-end holds while it makes its
// index's client. The client owns the directory; its parts reach it through their context.
//
// Service indexes are the numbers of the thread manager's workers. The client itself (index 0) has
// a lock of its own; the index of a front-end takes that front-end's lock (the global device id
// front-end holds its own client instead, so its index shares the lock of the indexes without a
// front-end: feeds, matchmaker, lottery, voice, alert, schedule, transaction). Indexes 0 and 17
// have no name.
//
// A front-end is reached by its type: Get<Nyra_Tavik>() is the storage service's. The directory
// knows the front-ends only as NyraFrontEnd; the types are complete where they are used.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "online-client/services/NyraFrontEnd.h"
#include "vtwebtools/Mutex.h"

class BaseServiceManager;
class ConfigStore;
class Nyra_Arvo;
class Nyra_Domra;
class Nyra_Dressin;
class Nyra_GlobalDeviceID;
class Nyra_Keld;
class Nyra_Movran;
class Nyra_Pilvo;
class Nyra_Quen;
class Nyra_Sorvel;
class Nyra_Tavik;
namespace vtwebtools {
class VtWebTools;
}

class NyraServiceDirectory {
 public:
  static constexpr std::int32_t kServiceCount = 18;
  enum ServiceIndex : std::int32_t {
    kClientIndex = 0,
    kStorageIndex = 1,
    kMessageIndex = 2,
    kFeedsIndex = 3,
    kLeaderboardIndex = 4,
    kSocialIndex = 5,
    kAssetIndex = 6,
    kMatchmakerIndex = 7,
    kLotteryIndex = 8,
    kVoiceIndex = 9,
    kAuthIndex = 10,
    kLocatorIndex = 11,
    kConfigIndex = 12,
    kAlertIndex = 13,
    kScheduleIndex = 14,
    kGlobalIdIndex = 15,
    kTransactionIndex = 16,
    kDataCenterIndex = 17,
  };
  // The index of each front-end type.
  template <typename FrontEnd>
  struct IndexOf;

  NyraServiceDirectory();
  // The front-ends go in the reverse of the set-up's order, then the service clients.
  ~NyraServiceDirectory();
  NyraServiceDirectory(const NyraServiceDirectory&) = delete;
  NyraServiceDirectory& operator=(const NyraServiceDirectory&) = delete;

  // The front-end of a type (null before the set-up made it).
  template <typename FrontEnd>
  FrontEnd* Get() {
    return static_cast<FrontEnd*>(frontEnds_[IndexOf<FrontEnd>::kIndex].get());
  }
  // Puts the front-end in its place; the one it replaces is destroyed first. The set-up makes each
  // one, and a test may stand another in before the client runs.
  template <typename FrontEnd>
  void Set(std::unique_ptr<FrontEnd> frontEnd) {
    std::unique_ptr<NyraFrontEnd>& slot = frontEnds_[IndexOf<FrontEnd>::kIndex];
    slot.reset();
    slot = std::move(frontEnd);
  }

  // The lock of a service index (see above); the worker loop holds it around the index's refresh
  // check and update, the stop while it takes the index's client out.
  vtwebtools::Mutex& ServiceLock(std::int32_t index);
  // The service client of an index, copied under its lock: a caller inside it keeps it alive while
  // the client is stopped. Null when there is none (or the index is out of range).
  std::shared_ptr<BaseServiceManager> GetServiceClient(std::int32_t index);
  // The same for a caller that holds the index's lock already (the worker loop around its pass).
  std::shared_ptr<BaseServiceManager> ServiceClientLocked(std::int32_t index);
  // Puts a client at the index; the one it replaces goes with its last user, outside the lock.
  void SetServiceClient(std::int32_t index, std::shared_ptr<BaseServiceManager> serviceClient);
  // Takes the index's client out and closes the index, under its creation lock: until Reopen no
  // client is made there. A request made inside a job that outlived the worker loop would wait for
  // ticks that never come; refused instead, the job ends with the index's failure.
  std::shared_ptr<BaseServiceManager> CloseServiceClient(std::int32_t index);
  // Lets every index make its client again (a new worker loop drives them).
  void Reopen();
  // Under the index's creation lock: makes the index's client on the online side's HTTP layer
  // when the index has none and is open. True when the index holds a client afterwards.
  using ServiceClientMaker = std::function<std::shared_ptr<BaseServiceManager>(vtwebtools::VtWebTools& http)>;
  bool CreateServiceClient(std::int32_t index, const ServiceClientMaker& make);
  // The locator's name of the index; null for 0 and 17 (and out of range).
  static const char* ServiceName(std::int32_t index);
  // Where the index's asynchronous address lookup writes its answer; read under the index's lock.
  std::string& ServiceUrl(std::int32_t index);

  // The locks of index 0 and of the indexes without a front-end lock of their own.
  vtwebtools::Mutex ownServiceLock;
  vtwebtools::Mutex sharedServiceLock;

 private:
  std::array<std::shared_ptr<BaseServiceManager>, kServiceCount> serviceClients_;
  std::array<std::string, kServiceCount> serviceUrls_;
  std::array<vtwebtools::Mutex, kServiceCount> serviceCreateLocks_;
  // Closed indexes, each read and written under its creation lock.
  std::array<bool, kServiceCount> closed_{};
  // The front-end of each index that has one.
  std::array<std::unique_ptr<NyraFrontEnd>, kServiceCount> frontEnds_;
};

template <>
struct NyraServiceDirectory::IndexOf<Nyra_Keld> {
  static constexpr std::int32_t kIndex = kAuthIndex;
};
template <>
struct NyraServiceDirectory::IndexOf<Nyra_Tavik> {
  static constexpr std::int32_t kIndex = kStorageIndex;
};
template <>
struct NyraServiceDirectory::IndexOf<Nyra_Pilvo> {
  static constexpr std::int32_t kIndex = kMessageIndex;
};
template <>
struct NyraServiceDirectory::IndexOf<Nyra_Sorvel> {
  static constexpr std::int32_t kIndex = kLeaderboardIndex;
};
template <>
struct NyraServiceDirectory::IndexOf<Nyra_Movran> {
  static constexpr std::int32_t kIndex = kSocialIndex;
};
template <>
struct NyraServiceDirectory::IndexOf<Nyra_Quen> {
  static constexpr std::int32_t kIndex = kAssetIndex;
};
// The config store is the configuration service's front-end.
template <>
struct NyraServiceDirectory::IndexOf<ConfigStore> {
  static constexpr std::int32_t kIndex = kConfigIndex;
};
template <>
struct NyraServiceDirectory::IndexOf<Nyra_Domra> {
  static constexpr std::int32_t kIndex = kConfigIndex;
};
template <>
struct NyraServiceDirectory::IndexOf<Nyra_GlobalDeviceID> {
  static constexpr std::int32_t kIndex = kGlobalIdIndex;
};
template <>
struct NyraServiceDirectory::IndexOf<Nyra_Dressin> {
  static constexpr std::int32_t kIndex = kLocatorIndex;
};
template <>
struct NyraServiceDirectory::IndexOf<Nyra_Arvo> {
  static constexpr std::int32_t kIndex = kDataCenterIndex;
};
