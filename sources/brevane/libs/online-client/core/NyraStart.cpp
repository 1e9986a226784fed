// The client's start: the worker thread and its loop, the initialisation from the configuration
// answer (operations 501 and 502), and the refresh of the services' addresses.
#include <mutex>

#include "online-client/core/Nyra.h"
#include "core/PlatformConfig.h"
#include "platform/PlatformLayer.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/DataCenterSelector.h"
#include "online-client/services/Dressin.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"

std::int32_t Nyra::StartThread(bool automaticSelection, const NyraRequest::Callback& callback, void* userData,
                               const std::string& oldDataCenter) {
  bool initialised = false;
  {
    vtwebtools::MutexLock life(threadLifeLock_);
    vtwebtools::MutexLock lock(clientLock);
    initialised = IsInitialized();
    if (!initialised) {
      RefreshDeviceIds();
      // One worker thread per client: a second start leaves the running one in place.
      if (!workerThread) {
        running.store(true);
        workerThread = std::make_unique<vtwebtools::Thread>(&Nyra::WorkerMain, this, nullptr, "Nyra Thread");
        workerThread->Start(threadPriorityClass);
      }
    }
  }
  if (initialised) {
    // Started again once running: fresh addresses and a new global device id assignment. The
    // refresh waits for the worker loop's ticks, so the client lock is not held across it; a
    // refresh that fails keeps the addresses the client has, and the start still succeeds.
    NyraRequest refresh;
    refresh.State().params["dataCenter"] = GetSelectedDataCenter();
    locatorFrontEnd->HandleRefreshServiceUrls(refresh);
    globalDeviceIdManager->Reset();
    return NyraResult::kSuccess;
  }
  std::string country = "US";
  if (const std::shared_ptr<PlatformLayer> layer = platform.lock()) country = layer->deviceInfo->GetCountry();
  NyraRequest start;
  start.SetCallback(callback, userData, true);
  Json::Value& params = start.State().params;
  params["country"] = country;
  params["client_id"] = clientId;
  params["automaticDCSelection"] = automaticSelection;
  params["old_DC"] = oldDataCenter;
  return dataCenterSelector->Start(start);
}

std::string Nyra::GetSelectedDataCenter() { return dataCenterSelector ? dataCenterSelector->GetSelectedName() : ""; }

std::string Nyra::GetSelectedDataCenterId() {
  if (!dataCenterSelector) return {};
  const std::string name = dataCenterSelector->GetSelectedName();
  if (name.empty()) return {};
  for (const DataCenter& entry : dataCenterSelector->GetDataCenters()) {
    if (entry.name == name) return entry._datacenter_id;
  }
  return {};
}

void Nyra::WorkerMain(void* client, void*) {
  auto* nyra = static_cast<Nyra*>(client);
  if (!nyra || !nyra->running.load()) return;
  EnterClientThread();
  nyra->globalDeviceIdManager->Reset();
  while (nyra->running.load()) {
    nyra->RunWorkerPass();
    GetClock().SleepMs(kiv::PlatformConfig::Instance().online_loop_period_ms);
  }
}

void Nyra::RunWorkerPass() {
  ThreadManager::GetInstance()->Update();
  globalDeviceIdManager->Update();
  {
    vtwebtools::MutexLock lock(globalDeviceIdFrontEnd->lock);
    if (globalDeviceIdFrontEnd->serviceClient) globalDeviceIdFrontEnd->serviceClient->Update();
  }
  dataCenterSelector->Update();
  for (std::int32_t index = 0; index < kServiceCount; ++index) {
    const std::size_t slot = static_cast<std::size_t>(index);
    vtwebtools::MutexLock lock(ServiceLock(index));
    const std::shared_ptr<BaseServiceManager> service = serviceClients[slot];
    if (!service) continue;
    if (service->NeedsUrlRefresh() && serviceNames[slot]) {
      service->ResetUrlRefresh();
      // The answer arrives on the game thread through OnServiceUrlRefreshed.
      if (service->refreshWithCredential) {
        locatorFrontEnd->GetServiceUrlFromTable(service->refreshAccountType, serviceNames[slot], &serviceUrls[slot],
                                                true, &Nyra::OnServiceUrlRefreshed, this);
      } else {
        locatorFrontEnd->GetServiceUrl(serviceNames[slot], &serviceUrls[slot], true, &Nyra::OnServiceUrlRefreshed,
                                       this);
      }
    }
    service->Update();
  }
}

void Nyra::OnServiceUrlRefreshed(std::int32_t opCode, const std::string&, std::int32_t error, void*) {
  if (error != 0) return;
  std::int32_t index = -1;
  switch (opCode) {
    case NyraOpCodes::kGetServiceUrls:
      index = 17;
      break;
    case NyraOpCodes::kLocateAuth:
      index = 10;
      break;
    case NyraOpCodes::kLocateStorage:
      index = 1;
      break;
    case NyraOpCodes::kLocateMessage:
      index = 2;
      break;
    case NyraOpCodes::kLocateLeaderboard:
      index = 4;
      break;
    case NyraOpCodes::kLocateSocial:
      index = 5;
      break;
    case NyraOpCodes::kLocateAsset:
      index = 6;
      break;
    case NyraOpCodes::kLocateConfig:
      index = 12;
      break;
    default:
      return;
  }
  // The client is reached through the process-wide handle: the one that asked may be gone.
  const std::shared_ptr<Nyra> nyra = GetInstance().lock();
  if (!nyra) return;
  const std::size_t slot = static_cast<std::size_t>(index);
  vtwebtools::MutexLock lock(nyra->ServiceLock(index));
  const std::shared_ptr<BaseServiceManager> service = nyra->serviceClients[slot];
  if (!service || nyra->serviceUrls[slot].empty()) return;
  service->SetBaseUrl(nyra->serviceUrls[slot]);
  service->ResetUrlRefresh();
}

std::int32_t Nyra::Initialize(std::string& result) {
  {
    vtwebtools::MutexLock lock(clientLock);
    if (IsInitialized()) return 0;
    RefreshDeviceIds();
  }
  return RunInitialization("", result, nullptr);
}

std::int32_t Nyra::InitializeAndLoadServiceUrls(const std::string& dataCenter, std::string& result) {
  {
    vtwebtools::MutexLock lock(clientLock);
    if (IsInitialized()) return 0;
    RefreshDeviceIds();
  }
  return RunInitialization(dataCenter, result, nullptr);
}

std::int32_t Nyra::HandleInitializeAndLoadServiceUrls(NyraRequest& request) {
  {
    vtwebtools::MutexLock lock(clientLock);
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

std::int32_t Nyra::RunInitialization(const std::string& dataCenter, std::string& result, NyraRequest* origin) {
  {
    vtwebtools::MutexLock lock(clientLock);
    if (initialising.load()) return NyraResult::kInitializing;
    initialising.store(true);
    if (IsInitialized()) {
      initialising.store(false);
      return 0;
    }
    anonymousLogin = NyraUtils::MakeAnonymousLogin(userIdRecord);
    if (!GetServiceClient(Nyra_Dressin::kServiceIndex))
      SetServiceClient(Nyra_Dressin::kServiceIndex, std::make_shared<Dressin>(clientId));
  }
  NyraRequest local;
  local.State().opCode = NyraOpCodes::kGetServiceUrls;
  local.State().params["serviceName"] = "dressin";
  if (!dataCenter.empty()) local.State().params["dataCenter"] = dataCenter;
  {
    vtwebtools::MutexLock raw_lock(local.Lock());
    local.RawResponse().keepRaw = true;
  }
  // The refresh waits for the worker loop's ticks: the client lock is not held across it.
  const std::int32_t code = locatorFrontEnd->HandleRefreshServiceUrls(local);
  {
    vtwebtools::MutexLock raw_lock(local.Lock());
    result = local.RawResponse().text;
    if (origin) {
      vtwebtools::MutexLock origin_lock(origin->Lock());
      if (origin->RawResponse().keepRaw) origin->RawResponse().text = local.RawResponse().text;
      origin->RawResponse().errorText = local.RawResponse().errorText;
    }
  }
  if (code != 0) {
    StopThread();
    initialising.store(false);
    return code;
  }
  const NyraDeviceInfo info = NyraDeviceId::CollectDeviceInfo();
  {
    vtwebtools::MutexLock info_lock(deviceInfoLock);
    deviceInfo = info;
  }
  {
    vtwebtools::MutexLock lock(clientLock);
    MarkInitialized(true);
    initialising.store(false);
  }
  globalDeviceIdFrontEnd->StartGlobalDeviceID(clientId);
  globalDeviceIdManager->Enable();
  return code;
}

NyraDeviceInfo Nyra::GetDeviceInfo() {
  NyraDeviceInfo info;
  const std::shared_ptr<PlatformLayer> layer = platform.lock();
  if (!layer) return info;
  PlatformDeviceInfo& device = *layer->deviceInfo;
  info.model = device.GetModel();
  info.carrier = device.GetCarrierCode();
  info.country = device.GetCountry();
  info.language = device.GetLanguage();
  info.osVersion = device.GetOsVersion();
  info.screenSize = device.GetScreenSize();
  return info;
}
