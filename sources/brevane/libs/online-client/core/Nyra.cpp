#include "online-client/core/Nyra.h"

#include <mutex>

#include "online-client/core/NyraLog.h"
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
#include "online-client/storage/UserProfile.h"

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

}  // namespace

Nyra::Nyra(const std::string& clientId, std::weak_ptr<PlatformLayer> platformLayer)
    : clientId_(clientId), platform_(std::move(platformLayer)) {}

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

bool Nyra::Lives() {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  return g_alive != nullptr;
}

void Nyra::Release(Nyra* nyra) {
  if (OnClientThread()) {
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
  ThreadManager::SetJobBodies(&Nyra::RunRequest, &Nyra::DispatchTask);

  const std::weak_ptr<NyraContext> self = GetInstance();
  // A front-end made earlier is destroyed before its successor is made.
  services_.Set(std::make_unique<Nyra_Keld>(self));
  services_.Set(std::make_unique<Nyra_Tavik>(self));
  services_.Set(std::make_unique<Nyra_Pilvo>(self));
  services_.Set(std::make_unique<Nyra_Sorvel>(self));
  services_.Set(std::make_unique<Nyra_Movran>(self));
  services_.Set(std::make_unique<Nyra_Quen>(self));
  services_.Set(std::make_unique<ConfigStore>(self));
  services_.Set(std::make_unique<Nyra_GlobalDeviceID>(self));
  services_.Set(std::make_unique<Nyra_Dressin>(self));
  dataCenterSelector_.reset();
  dataCenterSelector_ = std::make_unique<DataCenterSelector>(self);
  services_.Set(std::make_unique<Nyra_Arvo>(self));

  globalDeviceIdManager_.reset();
  globalDeviceIdManager_ = std::make_unique<GlobalDeviceIdManager>(self);
  eventNotifier_.reset();
  eventNotifier_ = std::make_unique<NyraEventNotifier>();
  UserProfile::SetClient(self);

  running_.store(false);
  threadPriorityClass_ = 1;
  ForgetHttp();
}

Nyra::~Nyra() {
  const bool initialised = IsInitialized();
  bool hasWorker = false;
  {
    vtwebtools::MutexLock lock(clientLock_);
    hasWorker = workerThread_ != nullptr;
  }
  if (initialised) NyraLog(4, "%s", "Calling destructor on VtWebTools before deintialization");
  // A worker thread of a client that never became initialised is stopped too.
  if (initialised || hasWorker) StopThread();
  // Queued jobs complete with 606; running ones are awaited.
  ThreadManager::Release();
  TerminateHttp();
  // The members go in reverse order: the selection, the front-ends last to first, the service
  // clients, then the records.
  std::lock_guard<std::mutex> lock(InstanceMutex());
  if (g_alive == this) g_alive = nullptr;
}

void Nyra::StopThread() {
  vtwebtools::MutexLock life(threadLifeLock_);
  std::unique_ptr<vtwebtools::Thread> worker;
  {
    vtwebtools::MutexLock lock(clientLock_);
    if (workerThread_) running_.store(false);
    worker = std::move(workerThread_);
  }
  // Joined without the client lock: the pass in progress may be waiting for it (the data-centre
  // selection's hand-over of operation 502, the account questions). The loop's pause ends at once.
  if (worker) {
    WakeWorker();
    worker->Join();
    worker.reset();
  }
  for (const std::shared_ptr<BaseServiceManager>& ownClient :
       services_.Get<Nyra_GlobalDeviceID>()->TakeServiceClients())
    ownClient->Shutdown();
  {
    vtwebtools::MutexLock lock(clientLock_);
    MarkInitialized(false);
  }
  // A job of the pool may be making one client, under that client's creation lock, while it waits
  // on a request of another (a new client asks the locator for its address). No tick drives that
  // request any more, so every client is shut down before any creation lock is taken: the waiting
  // job gets its request back as cancelled (a later request on a stopped client is cancelled at
  // once) and lets go of its lock.
  for (std::int32_t i = 0; i < NyraServiceDirectory::kServiceCount; ++i) {
    if (const std::shared_ptr<BaseServiceManager> client = services_.GetServiceClient(i)) client->Shutdown();
  }
  for (std::int32_t i = 0; i < NyraServiceDirectory::kServiceCount; ++i) {
    // A job inside that client keeps its own reference (the client goes with the last one); its
    // requests end as cancelled now, since no tick drives them any more.
    if (const std::shared_ptr<BaseServiceManager> client = services_.CloseServiceClient(i)) client->Shutdown();
  }
  // An assignment in flight is cancelled; its late completion is dropped by the manager, so there
  // is nothing to wait for (its delivery may need this very thread).
  if (globalDeviceIdManager_) globalDeviceIdManager_->CancelInFlight();
}

NyraServiceDirectory& Nyra::GetServices() { return services_; }
NyraAuthorization* Nyra::GetAuthorization() { return services_.Get<Nyra_Keld>(); }
std::weak_ptr<PlatformLayer> Nyra::GetPlatform() { return platform_; }
DataCenterSelector* Nyra::GetDataCenterSelector() { return dataCenterSelector_.get(); }
GlobalDeviceIdManager* Nyra::GetGlobalDeviceIdManager() { return globalDeviceIdManager_.get(); }
const std::string& Nyra::GetClientId() const { return clientId_; }
const std::string& Nyra::GetForUsername() const { return forUsername_; }
std::int32_t Nyra::GetForCredentialType() const { return forCredentialType_; }
std::int32_t Nyra::GetThreadPriorityClass() const { return threadPriorityClass_; }
bool Nyra::IsInitializing() { return initialising_.load(); }
bool Nyra::IsRunning() const { return running_.load(); }

const vtwebtools::Thread* Nyra::GetWorkerThread() {
  vtwebtools::MutexLock lock(clientLock_);
  return workerThread_.get();
}

void Nyra::SetAnonymousLoginForTesting(const NyraLoginInfo& login) {
  vtwebtools::MutexLock lock(clientLock_);
  anonymousLogin_ = login;
}
void Nyra::SetInitializingForTesting(bool initialising) { initialising_.store(initialising); }
vtwebtools::Mutex& Nyra::ClientLockForTesting() { return clientLock_; }
void Nyra::DestroyGlobalDeviceIdManagerForTesting() { globalDeviceIdManager_.reset(); }
