#include "online-client/core/Nyra.h"

#include <mutex>
#include <type_traits>

#include "online-client/core/NyraLog.h"
#include "core/PlatformConfig.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/DataCenterSelector.h"
#include "online-client/services/Nyra_Arvo.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_Pilvo.h"
#include "online-client/services/Nyra_Quen.h"
#include "online-client/services/Nyra_Sorvel.h"
#include "online-client/services/Nyra_Tavik.h"
#include "online-client/storage/ConfigStore.h"

namespace {

// The weak process-wide handle and the client that is alive (until its destructor has finished,
// which can be later than the handle's expiry when the teardown waits for the game thread).
std::mutex& InstanceMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
std::weak_ptr<Nyra>& InstanceHandle() {
  static std::weak_ptr<Nyra>* handle = new std::weak_ptr<Nyra>();
  return *handle;
}
Nyra* g_alive = nullptr;  // under InstanceMutex

std::atomic<bool> g_initialised{false};
std::atomic<vtwebtools::Clock*> g_clock{nullptr};

thread_local bool t_client_thread = false;

std::mutex& HttpMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
std::unique_ptr<vtwebtools::VtWebTools>& HttpInstance() {
  static std::unique_ptr<vtwebtools::VtWebTools>* instance = new std::unique_ptr<vtwebtools::VtWebTools>();
  return *instance;
}

}  // namespace

Nyra::Nyra(const std::string& client_id, std::weak_ptr<PlatformLayer> platform_layer)
    : clientId(client_id), platform(std::move(platform_layer)) {}

std::shared_ptr<Nyra> Nyra::CreateInstance(const std::string& clientId, std::weak_ptr<PlatformLayer> platform) {
  std::shared_ptr<Nyra> nyra;
  {
    std::lock_guard<std::mutex> lock(InstanceMutex());
    if (g_alive) return nullptr;
    nyra = std::shared_ptr<Nyra>(new Nyra(clientId, std::move(platform)), &Nyra::Release);
    g_alive = nyra.get();
    InstanceHandle() = nyra;
  }
  nyra->Setup();
  return nyra;
}

std::weak_ptr<Nyra> Nyra::GetInstance() {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  return InstanceHandle();
}

void Nyra::Release(Nyra* nyra) {
  if (t_client_thread) {
    // The teardown waits for the client's threads, so it must not run on one of them.
    auto record = std::make_unique<PendingCallback>();
    record->kind = PendingCallback::kTeardown;
    record->client = nyra;
    AppendPending(std::move(record));
    return;
  }
  delete nyra;
}

void Nyra::Setup() {
  NyraLogSetThreshold(0);
  ThreadManager::GetInstance();
  serviceClients = {};
  static const char* const kNames[kServiceCount] = {
      nullptr, "storage", "message", "feeds",  "leaderboard", "social",   "asset",           "matchmaker",  "lottery",
      "voice", "auth",    "dressin", "config", "alert",       "schedule", "globalidservice", "transaction", nullptr};
  for (std::int32_t i = 0; i < kServiceCount; ++i) serviceNames[static_cast<std::size_t>(i)] = kNames[i];

  const std::weak_ptr<Nyra> self = GetInstance();
  // A front-end made earlier is destroyed before its successor is made.
  auto remake = [&self](auto& front_end) {
    using FrontEnd = typename std::remove_reference_t<decltype(front_end)>::element_type;
    front_end.reset();
    front_end = std::make_unique<FrontEnd>(self);
  };
  remake(authFrontEnd);
  remake(storageFrontEnd);
  remake(messagingFrontEnd);
  remake(leaderboardFrontEnd);
  remake(socialFrontEnd);
  remake(assetFrontEnd);
  remake(configStore);
  remake(globalDeviceIdFrontEnd);
  remake(locatorFrontEnd);
  dataCenterSelector.reset();
  dataCenterSelector = std::make_unique<DataCenterSelector>(self);
  remake(dataCenterFrontEnd);

  globalDeviceIdManager.reset();
  globalDeviceIdManager = std::make_unique<GlobalDeviceIdManager>();
  eventNotifier.reset();
  eventNotifier = std::make_unique<NyraEventNotifier>();

  running.store(false);
  threadPriorityClass = 1;
  std::lock_guard<std::mutex> lock(HttpMutex());
  HttpInstance().reset();
}

Nyra::~Nyra() {
  const bool initialised = g_initialised.load();
  bool has_worker = false;
  {
    vtwebtools::MutexLock lock(clientLock);
    has_worker = workerThread != nullptr;
  }
  if (initialised) NyraLog(4, "%s", "Calling destructor on VtWebTools before deintialization");
  // A worker thread of a client that never became initialised is stopped too.
  if (initialised || has_worker) StopThread();
  // Queued jobs complete with 606; running ones are awaited.
  ThreadManager::Release();
  {
    std::lock_guard<std::mutex> lock(HttpMutex());
    if (HttpInstance()) HttpInstance()->Terminate();
  }
  // The members go in reverse order: front-ends last to first, then the locks and service clients.
  std::lock_guard<std::mutex> lock(InstanceMutex());
  if (g_alive == this) g_alive = nullptr;
}

vtwebtools::Mutex& Nyra::ServiceLock(std::int32_t index) {
  switch (index) {
    case 0:
      return ownServiceLock;
    case 1:
      return storageFrontEnd->lock;
    case 2:
      return messagingFrontEnd->lock;
    case 4:
      return leaderboardFrontEnd->lock;
    case 5:
      return socialFrontEnd->lock;
    case 6:
      return assetFrontEnd->lock;
    case 10:
      return authFrontEnd->lock;
    case 11:
      return locatorFrontEnd->lock;
    case 12:
      return configStore->lock;
    case 17:
      return dataCenterFrontEnd->lock;
    default:
      return sharedServiceLock;
  }
}

std::shared_ptr<BaseServiceManager> Nyra::GetServiceClient(std::int32_t index) {
  if (index < 0 || index >= kServiceCount) return nullptr;
  vtwebtools::MutexLock lock(ServiceLock(index));
  return serviceClients[static_cast<std::size_t>(index)];
}

void Nyra::SetServiceClient(std::int32_t index, std::shared_ptr<BaseServiceManager> serviceClient) {
  if (index < 0 || index >= kServiceCount) return;
  std::shared_ptr<BaseServiceManager> previous;
  {
    vtwebtools::MutexLock lock(ServiceLock(index));
    previous.swap(serviceClients[static_cast<std::size_t>(index)]);
    serviceClients[static_cast<std::size_t>(index)] = std::move(serviceClient);
  }
  // A client replaced here goes with its last user, outside the lock.
}

void Nyra::StopThread() {
  vtwebtools::MutexLock life(threadLifeLock_);
  std::unique_ptr<vtwebtools::Thread> worker;
  {
    vtwebtools::MutexLock lock(clientLock);
    if (workerThread) running.store(false);
    worker = std::move(workerThread);
  }
  // Joined without the client lock: the pass in progress may be waiting for it (the data-centre
  // selection's hand-over of operation 502, the account questions).
  if (worker) {
    worker->Join();
    worker.reset();
  }
  {
    std::shared_ptr<BaseServiceManager> own_client;
    {
      vtwebtools::MutexLock front_lock(globalDeviceIdFrontEnd->lock);
      own_client.swap(globalDeviceIdFrontEnd->serviceClient);
      globalDeviceIdFrontEnd->started = false;
    }
    if (own_client) own_client->Shutdown();
  }
  {
    vtwebtools::MutexLock lock(clientLock);
    MarkInitialized(false);
  }
  for (std::int32_t i = 0; i < kServiceCount; ++i) {
    std::shared_ptr<BaseServiceManager> client;
    {
      vtwebtools::MutexLock index_lock(ServiceLock(i));
      client.swap(serviceClients[static_cast<std::size_t>(i)]);
    }
    // A job inside that client keeps its own reference (the client goes with the last one); its
    // requests end as cancelled now, since no tick drives them any more.
    if (client) client->Shutdown();
  }
  // An assignment in flight is cancelled; its late completion is dropped by the manager, so there
  // is nothing to wait for (its delivery may need this very thread).
  if (globalDeviceIdManager) globalDeviceIdManager->CancelInFlight();
}

vtwebtools::VtWebTools* Nyra::InitializeHttp() {
  std::lock_guard<std::mutex> lock(HttpMutex());
  std::unique_ptr<vtwebtools::VtWebTools>& instance = HttpInstance();
  if (!instance) instance = std::make_unique<vtwebtools::VtWebTools>();
  if (!instance->IsInitialized()) {
    vtwebtools::VtWebToolsSettings settings;
    settings.caCertificatePath = kiv::PlatformConfig::Instance().online_ca_certificate_path;
    settings.clock = &GetClock();
    instance->Initialize(settings);
  }
  return instance.get();
}

bool Nyra::IsInitialized() { return g_initialised.load(); }
void Nyra::SetInitializedForTesting(bool initialised) { MarkInitialized(initialised); }
void Nyra::MarkInitialized(bool initialised) { g_initialised.store(initialised); }

void Nyra::EnterClientThread() { t_client_thread = true; }

void Nyra::SetClock(vtwebtools::Clock* clock) { g_clock.store(clock); }
vtwebtools::Clock& Nyra::GetClock() {
  vtwebtools::Clock* clock = g_clock.load();
  return clock ? *clock : vtwebtools::Clock::System();
}
