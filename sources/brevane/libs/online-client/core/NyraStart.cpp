// The client's start: the worker thread and its loop, the initialisation from the configuration
// answer (operations 501 and 502), and the refresh of the services' addresses.
#include <mutex>

#include "online-client/core/Nyra.h"
#include "core/PlatformConfig.h"
#include "platform/PlatformLayer.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/DataCenterSelector.h"
#include "online-client/services/Dressin.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"

// The thread-life lock is taken before the client lock, and both are released before the slow work
// below. A first start hands the callback to the data-centre selection and returns its code; a
// start of an initialised client refreshes and returns 0 without using the callback.
std::int32_t Nyra::StartThread(bool automaticSelection, const NyraRequest::Callback& callback, void* userData,
                               const std::string& oldDataCenter) {
  bool initialised = false;
  {
    vtwebtools::MutexLock life(threadLifeLock_);
    vtwebtools::MutexLock lock(clientLock_);
    initialised = IsInitialized();
    if (!initialised) {
      RefreshDeviceIds();
      // One worker thread per client: a second start leaves the running one in place.
      if (!workerThread_) {
        // The indexes are opened and running_ is set before the thread starts: WorkerMain returns
        // at once when it finds running_ false, and a closed index would refuse its client.
        services_.Reopen();
        running_.store(true);
        workerThread_ = std::make_unique<vtwebtools::Thread>(&Nyra::WorkerMain, this, nullptr, "Nyra Thread");
        workerThread_->Start(threadPriorityClass_);
      }
    }
  }
  if (initialised) {
    // Started again once running: fresh addresses and a new global device id assignment. The
    // refresh waits for the worker loop's ticks, so the client lock is not held across it; a
    // refresh that fails keeps the addresses the client has, and the start still succeeds.
    NyraRequest refresh;
    refresh.State().params[NyraParameterNames::kDataCenter] = GetSelectedDataCenter();
    services_.Get<Nyra_Dressin>()->HandleRefreshServiceUrls(refresh);
    globalDeviceIdManager_->Reset();
    return NyraResult::kSuccess;
  }
  std::string country = "US";
  // "US" stands when the platform layer is already gone.
  if (const std::shared_ptr<PlatformLayer> layer = platform_.lock()) country = layer->deviceInfo->GetCountry();
  NyraRequest start;
  start.SetCallback(callback, userData, true);
  Json::Value& params = start.State().params;
  params[NyraParameterNames::kCountry] = country;
  params[NyraParameterNames::kClientId] = clientId_;
  params[NyraParameterNames::kAutomaticDCSelection] = automaticSelection;
  params[NyraParameterNames::kOldDC] = oldDataCenter;
  return dataCenterSelector_->Start(start);
}

std::string Nyra::GetSelectedDataCenter() { return dataCenterSelector_ ? dataCenterSelector_->GetSelectedName() : ""; }

// Looks the selected name up in the selector's list and gives the first match's id. The text is
// empty without a selector, without a selection, or when the list does not hold the name.
std::string Nyra::GetSelectedDataCenterId() {
  if (!dataCenterSelector_) return {};
  const std::string name = dataCenterSelector_->GetSelectedName();
  if (name.empty()) return {};
  for (const DataCenter& entry : dataCenterSelector_->GetDataCenters()) {
    if (entry.name == name) return entry._datacenter_id;
  }
  return {};
}

// Holds a bare pointer to the client, so the client must outlive the thread. running_ is read
// between passes, so a stop takes effect after the current pass and its pause.
void Nyra::WorkerMain(void* client, void*) {
  auto* nyra = static_cast<Nyra*>(client);
  if (!nyra || !nyra->running_.load()) return;
  EnterClientThread();
  nyra->globalDeviceIdManager_->Reset();
  while (nyra->running_.load()) {
    nyra->RunWorkerPass();
    PauseWorker(kiv::PlatformConfig::Instance().onlineLoopPeriodMs);
  }
}

// One round of the client's background work: queued operations first, then the device id and
// data-centre parts, then each service client. An index's lock is held for that index's turn and
// released before the next, so other threads wait for one service's update at most, not for the
// whole round.
void Nyra::RunWorkerPass() {
  ThreadManager::GetInstance()->Update();
  globalDeviceIdManager_->Update();
  services_.Get<Nyra_GlobalDeviceID>()->UpdateServiceClients();
  dataCenterSelector_->Update();
  Nyra_Dressin& locator = *services_.Get<Nyra_Dressin>();
  for (std::int32_t index = 0; index < NyraServiceDirectory::kServiceCount; ++index) {
    vtwebtools::MutexLock lock(services_.ServiceLock(index));
    // Read under the index's lock, which is held already: the slot is the directory's own.
    const std::shared_ptr<BaseServiceManager> service = services_.ServiceClientLocked(index);
    if (!service) continue;
    const char* name = NyraServiceDirectory::ServiceName(index);
    // Indexes 0 and 17 have no locator name, so a client there is updated but its address is not
    // looked up.
    if (service->NeedsUrlRefresh() && name) {
      // Cleared before the lookup is sent, so that later passes do not ask again while the answer
      // is on its way.
      service->ResetUrlRefresh();
      // The answer arrives on the game thread through OnServiceUrlRefreshed.
      std::string* url = &services_.ServiceUrl(index);
      if (service->refreshWithCredential) {
        locator.GetServiceUrlFromTable(service->refreshAccountType, name, url, true, &Nyra::OnServiceUrlRefreshed,
                                       this);
      } else {
        locator.GetServiceUrl(name, url, true, &Nyra::OnServiceUrlRefreshed, this);
      }
    }
    service->Update();
  }
}

// The operation code tells which index the answer is for, and the address itself is already in
// that index's ServiceUrl. For example, kLocateStorage gives index 1, and the storage client takes
// ServiceUrl(1) as its base. After an error the client keeps the address it has.
void Nyra::OnServiceUrlRefreshed(std::int32_t opCode, const std::string&, std::int32_t error, void*) {
  if (error != 0) return;
  std::int32_t index = -1;
  switch (opCode) {
    case NyraOpCodes::kGetServiceUrls:
      index = NyraServiceDirectory::kDataCenterIndex;
      break;
    case NyraOpCodes::kLocateAuth:
      index = NyraServiceDirectory::kAuthIndex;
      break;
    case NyraOpCodes::kLocateStorage:
      index = NyraServiceDirectory::kStorageIndex;
      break;
    case NyraOpCodes::kLocateMessage:
      index = NyraServiceDirectory::kMessageIndex;
      break;
    case NyraOpCodes::kLocateLeaderboard:
      index = NyraServiceDirectory::kLeaderboardIndex;
      break;
    case NyraOpCodes::kLocateSocial:
      index = NyraServiceDirectory::kSocialIndex;
      break;
    case NyraOpCodes::kLocateAsset:
      index = NyraServiceDirectory::kAssetIndex;
      break;
    case NyraOpCodes::kLocateConfig:
      index = NyraServiceDirectory::kConfigIndex;
      break;
    default:
      return;
  }
  // The client is reached through the process-wide handle: the one that asked may be gone.
  const std::shared_ptr<Nyra> nyra = GetInstance().lock();
  if (!nyra) return;
  NyraServiceDirectory& services = nyra->services_;
  vtwebtools::MutexLock lock(services.ServiceLock(index));
  const std::shared_ptr<BaseServiceManager> service = services.ServiceClientLocked(index);
  // The client may have been taken out since the lookup was sent, and an empty address must not
  // replace a working one.
  if (!service || services.ServiceUrl(index).empty()) return;
  service->SetBaseUrl(services.ServiceUrl(index));
  service->ResetUrlRefresh();
}

// The check here only saves work: the lock is released before RunInitialization, which checks
// again. An empty data centre sends no data-centre parameter. When the client is initialised
// already, the result text is left unchanged.
std::int32_t Nyra::Initialize(std::string& result) {
  {
    vtwebtools::MutexLock lock(clientLock_);
    if (IsInitialized()) return 0;
    RefreshDeviceIds();
  }
  return RunInitialization("", result, nullptr);
}

std::int32_t Nyra::InitializeAndLoadServiceUrls(const std::string& dataCenter, std::string& result) {
  {
    vtwebtools::MutexLock lock(clientLock_);
    if (IsInitialized()) return 0;
    RefreshDeviceIds();
  }
  return RunInitialization(dataCenter, result, nullptr);
}

std::int32_t Nyra::HandleInitializeAndLoadServiceUrls(NyraRequest& request) {
  {
    vtwebtools::MutexLock lock(clientLock_);
    if (IsInitialized()) return 0;
    RefreshDeviceIds();
  }
  if (request.State().async) {
    request.State().opCode = NyraOpCodes::kInitializeAndLoadServiceUrls;
    return ThreadManager::GetInstance()->PushRequest(request);
  }
  // The addresses of the data centre the selection chose.
  std::string result;
  return RunInitialization(GetSelectedDataCenter(), result, &request);
}

// Runs one initialisation at a time. initialising_ is claimed under the client lock and must be
// cleared on every way out, or each later call would answer -23. The steps are the locator client,
// the address refresh, the device information, and then the initialised mark.
std::int32_t Nyra::RunInitialization(const std::string& dataCenter, std::string& result, NyraRequest* origin) {
  {
    vtwebtools::MutexLock lock(clientLock_);
    if (initialising_.load()) return NyraResult::kInitializing;
    initialising_.store(true);
    // Another thread may have finished between the caller's check and this lock.
    if (IsInitialized()) {
      initialising_.store(false);
      return 0;
    }
    anonymousLogin_ = NyraUtils::MakeAnonymousLogin(userIdRecord_);
    const std::weak_ptr<NyraContext> self = GetInstance();
    services_.CreateServiceClient(NyraServiceDirectory::kLocatorIndex, [&](vtwebtools::VtWebTools& http) {
      return std::make_shared<Dressin>(http, clientId_, self);
    });
  }
  NyraRequest local;
  local.State().opCode = NyraOpCodes::kGetServiceUrls;
  local.State().params[NyraParameterNames::kServiceName] = "dressin";
  if (!dataCenter.empty()) local.State().params[NyraParameterNames::kDataCenter] = dataCenter;
  {
    vtwebtools::MutexLock rawLock(local.Lock());
    // Set before the refresh, since the body is kept only with this flag and the result text is
    // read from it afterwards.
    local.RawResponse().keepRaw = true;
  }
  // The refresh waits for the worker loop's ticks: the client lock is not held across it.
  const std::int32_t code = services_.Get<Nyra_Dressin>()->HandleRefreshServiceUrls(local);
  {
    vtwebtools::MutexLock rawLock(local.Lock());
    result = local.RawResponse().text;
    if (origin) {
      vtwebtools::MutexLock originLock(origin->Lock());
      // The body goes to the original request only if it asked for it; the error text is copied
      // either way. This happens before the code is checked, so a failed refresh reports its
      // answer too.
      if (origin->RawResponse().keepRaw) origin->RawResponse().text = local.RawResponse().text;
      origin->RawResponse().errorText = local.RawResponse().errorText;
    }
  }
  if (code != 0) {
    // The thread is stopped while initialising_ is still set, so no new initialisation can begin
    // until the stop is over.
    StopThread();
    initialising_.store(false);
    return code;
  }
  // Collected without a lock and stored before the client is marked, so whoever sees it
  // initialised finds the device information filled in.
  const NyraDeviceInfo info = NyraDeviceId::CollectDeviceInfo(this);
  {
    vtwebtools::MutexLock infoLock(deviceInfoLock_);
    deviceInfo_ = info;
  }
  {
    vtwebtools::MutexLock lock(clientLock_);
    // Both flags change under one hold of the client lock. Between them, another RunInitialization
    // could otherwise find neither set and start a second time.
    MarkInitialized(true);
    initialising_.store(false);
  }
  services_.Get<Nyra_GlobalDeviceID>()->StartGlobalDeviceID(clientId_);
  globalDeviceIdManager_->Enable();
  return code;
}

// The shared pointer keeps the platform layer alive during the reads; if it is gone already, the
// default record is returned.
NyraDeviceInfo Nyra::GetDeviceInfo() {
  NyraDeviceInfo info;
  const std::shared_ptr<PlatformLayer> layer = platform_.lock();
  if (!layer) return info;
  PlatformDeviceInfo& device = *layer->deviceInfo;
  info.model = device.GetModel();
  info.carrier = device.GetCarrierCode();
  info.country = device.GetCountry();
  info.language = device.GetLanguage();
  info.osVersion = device.GetOsVersion();
  const ScreenResolution screen = device.GetScreenResolution();
  // Height goes in the upper 32 bits and width in the lower, and the height is widened first so
  // the shift does not lose it. A screen 1080 wide and 1920 high gives 1920 * 4294967296 + 1080 =
  // 8246337209400.
  info.screenSize = std::uint64_t{screen.height} << 32 | screen.width;
  return info;
}
