#pragma once
// The process-wide online client. The game creates it once with its client identifier and the
// platform layer and keeps the only strong handle; front-ends, service clients and helpers reach
// it through the weak process-wide handle and find it gone once the game lets it go.
//
// It owns one front-end object per online service (the services' public operations) and one
// service client per service index, runs queued operations through the thread manager, and hands
// their completions to the game thread, which calls DispatchPendingCallbacks once per frame.
//
// Threads: the game thread creates and destroys the client and delivers completions; the thread
// manager's job threads run queued operations; the client's worker thread drives the thread
// manager and the service clients. The client is never destroyed on one of its own threads: when
// such a thread drops the last handle, the teardown is handed to the game thread's next delivery.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraEventNotifier.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTask.h"
#include "online-client/core/ThreadManager.h"
#include "vtwebtools/Clock.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/Thread.h"
#include "online-client/identity/GlobalDeviceIdManager.h"
#include "online-client/identity/NyraDeviceId.h"
#include "vtwebtools/VtWebTools.h"

class BaseServiceManager;
class PlatformLayer;
class Nyra_Keld;
class Nyra_Tavik;
class Nyra_Pilvo;
class Nyra_Sorvel;
class Nyra_Movran;
class Nyra_Quen;
class Nyra_GlobalDeviceID;
class Nyra_Dressin;
class Nyra_Arvo;
class DataCenterSelector;
class ConfigStore;

class Nyra {
 public:
  static constexpr std::int32_t kServiceCount = 18;

  // Creates the client and sets it up; an empty handle while a client created earlier is still
  // alive (also one whose teardown waits for the game thread's next delivery).
  static std::shared_ptr<Nyra> CreateInstance(const std::string& clientId, std::weak_ptr<PlatformLayer> platform);
  // The weak process-wide handle (expired when there is no client).
  static std::weak_ptr<Nyra> GetInstance();

  // Destruction: an initialised client logs it and stops; queued jobs complete with 606 and running
  // ones are awaited; the HTTP layer instance is terminated.
  ~Nyra();
  Nyra(const Nyra&) = delete;
  Nyra& operator=(const Nyra&) = delete;

  // Run once by CreateInstance: the log threshold, the thread manager, the service names and the
  // front-ends, each with a weak handle to the client.
  void Setup();
  // Stops the worker thread and destroys the service clients; the client is no longer initialised.
  // An assignment of the global device id in flight is cancelled (606), not awaited. The worker
  // thread is joined without the client lock (its pass may be waiting for it); a second stop waits
  // for the first and finds nothing left to join.
  void StopThread();
  // Starts "Nyra Thread", the worker loop (unless one runs already), and the data-centre
  // selection, whose end (operation 502's completion, or 9001/9003 with an error) reaches the
  // callback, called on the completing thread. On an initialised client it refreshes the service
  // addresses (a failed refresh keeps the old ones) and restarts the global device id manager
  // instead, and answers 0; the refresh runs without the client lock, since it waits for the worker
  // loop. Otherwise 0 or the selection's start code.
  std::int32_t StartThread(bool automaticSelection, const NyraRequest::Callback& callback, void* userData,
                           const std::string& oldDataCenter);
  // The device's facts as the platform layer answers them now (model, carrier, country, language,
  // firmware, screen size); empty without a layer.
  NyraDeviceInfo GetDeviceInfo();
  // The data centre in use and its identifier from the list; empty when none is selected.
  std::string GetSelectedDataCenter();
  std::string GetSelectedDataCenterId();
  // Operation 501: the anonymous initialisation from the configuration answer; result receives the
  // answer's text. 0 (also when already initialised), -23 while another initialisation runs, or the
  // locator's code (the client is then stopped: no worker thread, no service client).
  std::int32_t Initialize(std::string& result);
  // Operation 502: the same for a named data centre (empty: the plain configuration answer).
  std::int32_t InitializeAndLoadServiceUrls(const std::string& dataCenter, std::string& result);
  // Operation 502 as a request ("dataCenter"); queued when it is asynchronous.
  std::int32_t HandleInitializeAndLoadServiceUrls(NyraRequest& request);
  // Completion of a service address refresh (on the game thread): the locate code names the
  // service; a non-empty address becomes its client's base URL.
  static void OnServiceUrlRefreshed(std::int32_t opCode, const std::string& text, std::int32_t error, void* userData);
  // One pass of the worker loop without its pause (the thread runs passes until it is stopped).
  void RunWorkerPass();
  // The process-wide HTTP layer instance, created and initialised (with the configured CA file and
  // the client's clock) on first use.
  static vtwebtools::VtWebTools* InitializeHttp();

  // The lock the worker loop and StopThread hold around a service index.
  vtwebtools::Mutex& ServiceLock(std::int32_t index);
  // The service client of an index, copied under its lock: a caller inside it keeps it alive while
  // the client is stopped. Null when there is none.
  std::shared_ptr<BaseServiceManager> GetServiceClient(std::int32_t index);
  void SetServiceClient(std::int32_t index, std::shared_ptr<BaseServiceManager> serviceClient);

  // True from a successful initialisation until StopThread.
  static bool IsInitialized();
  // Sets the initialised state without an initialisation, for tests of the layers above.
  static void SetInitializedForTesting(bool initialised);

  // Completion and delivery. A completion runs the callback at once on the completing thread for
  // operation 501 and for requests marked deliver-immediately; otherwise it appends a record to the
  // process-wide pending list, which DispatchPendingCallbacks delivers on the game thread in
  // completion order. Delivery takes the list out under its lock and runs the callbacks unlocked,
  // so a callback may complete further operations (delivered by the next call) or destroy the
  // client. The list outlives the client.
  struct PendingCallback {
    enum Kind : std::int32_t {
      kTask = 0,      // explicit-argument form
      kRequest = 1,   // request form
      kTeardown = 2,  // a client whose last handle was dropped on one of its own threads
    };
    std::int32_t kind = kTask;
    NyraCallback callback;  // kTask; may be empty
    std::string text;       // kTask
    std::int32_t error = 0;
    std::int32_t opCode = 0;
    void* userData = nullptr;
    std::unique_ptr<NyraRequest> request;  // kRequest: a copy sharing the request's state
    Nyra* client = nullptr;                // kTeardown
    // Delivers the record: the task's callback (when there is one), the request's callback (a
    // request without one is passed over), or the client's teardown.
    void Invoke();
  };
  static void CompleteRequest(const NyraRequest& request);
  static void CompleteTask(const NyraTask& task, const std::string& text, std::int32_t error);
  static void DispatchPendingCallbacks();
  // Records waiting for delivery.
  static std::size_t PendingCallbackCount();

  // Bodies of the thread manager's job threads: the request runner calls the request's handler
  // again with the asynchronous flag cleared; the task dispatcher reads the task's arguments back by
  // name and makes the public call synchronously. Both complete the job; a code without an
  // operation, or a client that is gone, gives -1996.
  static void RunRequest(ThreadManager::Worker* worker, NyraRequest& request);
  static void DispatchTask(ThreadManager::Worker* worker, NyraTask& task);

  // Marks the calling thread as one of the client's own (job threads, the worker thread): a last
  // handle dropped there hands the teardown to the game thread.
  static void EnterClientThread();

  // The clock of every wait of the client (polls, time-outs, refresh times); null restores the
  // system's. It must outlive its users.
  static void SetClock(vtwebtools::Clock* clock);
  static vtwebtools::Clock& GetClock();

  // Accounts. Credential kinds of GetCredentialInfo.
  enum CredentialKind : std::int32_t {
    kCredentialUsername = 0,
    kCredentialPassword = 1,
    kCredentialText = 2,  // type text, ":", user name
    kCredentialType = 3,
  };
  // Under the client lock: the asked part of the account type's login into out (replaced), and 0;
  // -21 for a type other than 20 before initialisation; -19 for a type without a login. A kind
  // outside 0 to 3 gives "ERROR". Before initialisation type 20 is built from a fresh user id.
  std::int32_t GetCredentialInfo(std::int32_t accountType, std::int32_t kind, std::string& out);
  // Under the client lock: 0 when the type is logged in (20 always), -19 when not, -21 before
  // initialisation. The authentication front-end changes the logins under the same lock.
  std::int32_t IsAccountLoggedIn(std::int32_t accountType);
  // Copies the device's user id (taken under the identity lock) into userIdRecord.
  void RefreshDeviceIds();
  // The client's entry point to the user id, under the identity lock.
  NyraDeviceId GetUserIdLocked();
  // The global device id received in this run, else the stored one: 0, or 807 when none is known
  // (out unchanged).
  std::int32_t GetGlobalDeviceId(std::string& out);

  // Cancels the service requests the profile's operations may be waiting in: every code from 1022
  // to 1032 on the storage client and the server time (3001) on the locator's; before the storage
  // client exists, the locator's lookup of its address (3007). Lock order: the storage front-end's
  // lock, then the locator's.
  void CancelProfileRequests();

  // Forwarding calls of the game and the cloud save: the locator's and the authentication
  // front-end's calls, with their asynchronous flag, callback and user data.
  std::int32_t GetServerTime(std::int64_t* seconds, bool async, const NyraCallback& callback, void* userData);
  std::int32_t GetServiceUrl(const std::string& serviceName, std::string* url, bool async, const NyraCallback& callback,
                             void* userData);
  std::int32_t Authorize(const std::string& scope, std::int32_t accountType, bool async, const NyraCallback& callback,
                         void* userData);

  // Synchronous forms the dispatcher runs a queued job with: the front-end's operation of the same
  // name, not asynchronous, without user data.
  static std::int32_t GetServiceUrlFromTable(Nyra_Dressin& locator, std::int32_t accountType,
                                             const std::string& serviceName, std::string* url,
                                             const NyraCallback& callback);
  static std::int32_t GetCredentialsList(Nyra_Keld& keld, std::vector<NyraResponse>* resultList,
                                         const NyraCallback& callback);
  static std::int32_t Authenticate(Nyra_Keld& keld, const std::string& username, const std::string& password,
                                   std::int32_t credentialType, const NyraCallback& callback);
  static std::int32_t CreateAccount(Nyra_Keld& keld, const std::string& username, std::int32_t credentialType,
                                    const std::string& password, const std::string& contactAddress,
                                    const std::string& language, const NyraCallback& callback);
  static std::int32_t ResetPassword(Nyra_Keld& keld, const std::string& username, std::int32_t accountType,
                                    const NyraCallback& callback);
  static std::int32_t AddCredential(Nyra_Keld& keld, const std::string& username, const std::string& password,
                                    std::int32_t credentialType, std::int32_t credentialsToLinkTo,
                                    const std::string& ifExists, const NyraCallback& callback);
  static std::int32_t GetPermissions(Nyra_Keld& keld, const std::string& username, std::int32_t accountType,
                                     std::int32_t credentialsToLinkTo, const std::string& scopes,
                                     const NyraCallback& callback);
  static std::int32_t EncryptToken(Nyra_Keld& keld, const std::string& token, const std::string& nonce,
                                   std::uint8_t** data, std::int32_t* dataSize, const NyraCallback& callback);
  static std::int32_t RefreshAccessToken(Nyra_Keld& keld, std::string* answer, const std::string& grantType,
                                         const std::string& refreshToken, const std::string& scope,
                                         const NyraCallback& callback);
  static std::int32_t CreateAlias(Nyra_Keld& keld, std::int32_t accountType, std::string* alias,
                                  const NyraCallback& callback);
  static std::int32_t FindAlias(Nyra_Keld& keld, std::int32_t accountType, std::string* found, const std::string& alias,
                                const NyraCallback& callback);
  static std::int32_t RegisterDevice(Nyra_Keld& keld, std::int32_t accountType, const std::string& model,
                                     const std::string& carrier, const std::string& country,
                                     const std::string& language, const std::string& firmware,
                                     const std::uint32_t* width, const std::uint32_t* height,
                                     const NyraCallback& callback);
  static std::int32_t LoginWithPassword(Nyra_Keld& keld, std::int32_t accountType, const std::string& username,
                                        const std::string& password, const NyraCallback& callback);
  static std::int32_t Login(Nyra_Keld& keld, std::int32_t accountType, const std::string& username,
                            const std::string& password, const std::string& scope, const NyraCallback& callback);

  // Fields, read and written by the client's own parts and the front-ends.
  // The client's event notifier, made at set-up.
  std::unique_ptr<NyraEventNotifier> eventNotifier;
  // Under clientLock: the anonymous login, the linked accounts' logins by type, the user id.
  NyraLoginInfo anonymousLogin;
  std::map<std::int32_t, NyraLoginInfo> logins;
  NyraDeviceId userIdRecord;
  // The device information record collected at initialisation, under deviceInfoLock.
  NyraDeviceInfo deviceInfo;
  vtwebtools::Mutex deviceInfoLock;
  // Made at set-up, enabled at initialisation and when the worker thread starts.
  std::unique_ptr<GlobalDeviceIdManager> globalDeviceIdManager;
  // The client of each service index, created on first use by the front-end of that index.
  std::array<std::shared_ptr<BaseServiceManager>, kServiceCount> serviceClients;
  // The locator's name of each service index; 0 and 17 have none.
  std::array<const char*, kServiceCount> serviceNames{};
  // Target of each index's asynchronous address lookup.
  std::array<std::string, kServiceCount> serviceUrls;
  vtwebtools::Mutex ownServiceLock;     // service index 0
  vtwebtools::Mutex sharedServiceLock;  // the indexes without a front-end lock of their own
  std::string clientId;
  // The on-behalf-of identity the authentication client sends; nothing changes it.
  std::string forUsername;
  std::int32_t forCredentialType = 20;
  // Guards initialisation, the credentials and the worker thread.
  vtwebtools::Mutex clientLock;
  // Held by a front-end while it creates its index's client.
  std::array<vtwebtools::Mutex, kServiceCount> serviceCreateLocks;
  std::int32_t threadPriorityClass = 1;
  std::unique_ptr<vtwebtools::Thread> workerThread;  // "Nyra Thread", under clientLock
  std::atomic<bool> running{false};                  // written under clientLock
  std::unique_ptr<Nyra_Keld> authFrontEnd;
  std::unique_ptr<Nyra_Tavik> storageFrontEnd;
  std::unique_ptr<Nyra_Pilvo> messagingFrontEnd;
  std::unique_ptr<Nyra_Sorvel> leaderboardFrontEnd;
  std::unique_ptr<Nyra_Movran> socialFrontEnd;
  std::unique_ptr<Nyra_Quen> assetFrontEnd;
  // The config store, which is also the configuration service's front-end.
  std::unique_ptr<ConfigStore> configStore;
  std::unique_ptr<Nyra_GlobalDeviceID> globalDeviceIdFrontEnd;
  std::unique_ptr<Nyra_Dressin> locatorFrontEnd;
  std::unique_ptr<Nyra_Arvo> dataCenterFrontEnd;
  std::unique_ptr<DataCenterSelector> dataCenterSelector;
  // Set while the initialisation runs (the configuration answer may be fetched then).
  std::atomic<bool> initialising{false};
  std::weak_ptr<PlatformLayer> platform;

 private:
  Nyra(const std::string& client_id, std::weak_ptr<PlatformLayer> platform_layer);
  static void WorkerMain(void* client, void* argument);

  // Held by StopThread for the whole stop (the join included) and by StartThread while it makes a
  // worker thread, so a thread is never started while a stopped one still runs; taken before
  // clientLock.
  vtwebtools::Mutex threadLifeLock_;
  static void MarkInitialized(bool initialised);
  // Operations 501 and 502 after their first checks; the origin, when given, receives the answer.
  std::int32_t RunInitialization(const std::string& dataCenter, std::string& result, NyraRequest* origin);
  // The handle's deleter: destroys the client, or hands it to the game thread's next delivery when
  // called on one of the client's own threads.
  static void Release(Nyra* nyra);
  static void AppendPending(std::unique_ptr<PendingCallback> record);
};
