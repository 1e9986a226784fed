#pragma once
// The process-wide online client. The game creates it once with its client identifier and the
// platform layer and keeps the only strong handle; the client's parts are made with a weak handle
// to its context (NyraContext) and find it gone once the game lets it go.
//
// The client keeps the player's identity (the user id, the logins, the device record), its life
// cycle (initialisation and stop) and its worker thread. Its services - one front-end object per
// online service and one service client per service index - live in its service directory; its
// operations are the rows of the operation table, which the thread manager's jobs run; their
// completions reach the game thread, which calls DispatchPendingCallbacks once per frame.
//
// Threads: the game thread creates and destroys the client and delivers completions; the thread
// manager's job threads run queued operations; the client's worker thread drives the thread
// manager and the service clients. The client is never destroyed on one of its own threads: when
// such a thread drops the last handle, the teardown is handed to the game thread's next delivery.
//
// Locks: clientLock_ (initialisation, the credentials and the worker thread), then an index's
// lock of the service directory, then a service client's own; deviceInfoLock_ guards the device
// record alone; threadLifeLock_ is taken before clientLock_, by the starts and stops of the worker
// thread only.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraEventNotifier.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/core/NyraTask.h"
#include "online-client/core/ThreadManager.h"
#include "online-client/identity/GlobalDeviceIdManager.h"
#include "online-client/identity/NyraDeviceId.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/Thread.h"

class PlatformLayer;
class Nyra_Keld;
class Nyra_Dressin;
class DataCenterSelector;

class Nyra : public NyraContext {
 public:
  // Creates the client and sets it up; an empty handle while a client created earlier is still
  // alive (also one whose teardown waits for the game thread's next delivery).
  static std::shared_ptr<Nyra> CreateInstance(const std::string& clientId, std::weak_ptr<PlatformLayer> platform);
  // The weak process-wide handle (expired when there is no client).
  static std::weak_ptr<Nyra> GetInstance();
  // Whether a client still lives, its teardown included: the handle expires as the last owner lets
  // go, but a teardown left to the game thread's next delivery, or still running on another thread,
  // keeps CreateInstance refusing until it ends.
  static bool Lives();

  // Destruction: an initialised client logs it and stops; queued jobs complete with 606 and running
  // ones are awaited; the HTTP layer instance is terminated.
  ~Nyra() override;

  // Run once by CreateInstance: the log threshold, the thread manager (with the client's job
  // bodies), the front-ends, the selection, the global device id manager and the event notifier,
  // each part with a weak handle to the client; the local user profile is pointed at the client.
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
  NyraDeviceInfo GetDeviceInfo() override;
  // The data centre in use and its identifier from the list; empty when none is selected.
  std::string GetSelectedDataCenter();
  std::string GetSelectedDataCenterId();
  // Operation 501: the anonymous initialisation from the configuration answer; result receives the
  // answer's text. 0 (also when already initialised), -23 while another initialisation runs, or the
  // locator's code (the client is then stopped: no worker thread, no service client).
  std::int32_t Initialize(std::string& result) override;
  // Operation 502: the same for a named data centre (empty: the plain configuration answer).
  std::int32_t InitializeAndLoadServiceUrls(const std::string& dataCenter, std::string& result) override;
  // Operation 502 as a request, for the data centre the selection chose; queued when it is
  // asynchronous.
  std::int32_t HandleInitializeAndLoadServiceUrls(NyraRequest& request) override;
  // Completion of a service address refresh (on the game thread): the locate code names the
  // service; a non-empty address becomes its client's base URL.
  static void OnServiceUrlRefreshed(std::int32_t opCode, const std::string& text, std::int32_t error, void* userData);
  // One pass of the worker loop without its pause (the thread runs passes until it is stopped).
  void RunWorkerPass();

  // Bodies of the thread manager's job threads: the request runner calls the request's handler
  // again with the asynchronous flag cleared; the task dispatcher reads the task's arguments back by
  // name and makes the public call synchronously. Both find the operation's row in the operation
  // table and complete the job; a code without an operation, or a client that is gone, gives -1996.
  static void RunRequest(ThreadManager::Worker* worker, NyraRequest& request);
  static void DispatchTask(ThreadManager::Worker* worker, NyraTask& task);

  // Accounts. Under the client lock: the asked part of the account type's login into out
  // (replaced), and 0; -21 for a type other than 20 before initialisation; -19 for a type without a
  // login. A kind outside 0 to 3 gives "ERROR". Before initialisation type 20 is built from a fresh
  // user id.
  std::int32_t GetCredentialInfo(std::int32_t accountType, std::int32_t kind, std::string& out) override;
  // Under the client lock: 0 when the type is logged in (20 always), -19 when not, -21 before
  // initialisation.
  std::int32_t IsAccountLoggedIn(std::int32_t accountType) override;
  // The authentication front-end's changes of the logins, under the client lock.
  void SetLogin(const NyraLoginInfo& login) override;
  void RemoveLogin(std::int32_t accountType) override;
  std::map<std::int32_t, NyraLoginInfo> CopyLogins() override;
  // Copies the device's user id (taken under the identity lock) into the client's record.
  void RefreshDeviceIds();
  // The client's entry point to the user id, under the identity lock.
  NyraDeviceId GetUserIdLocked();
  // The global device id received in this run, else the stored one: 0, or 807 when none is known
  // (out unchanged).
  std::int32_t GetGlobalDeviceId(std::string& out) override;
  void SetReceivedGlobalDeviceId(const std::string& id) override;
  // The device record collected at initialisation (a copy, taken under its lock).
  NyraDeviceInfo GetCollectedDeviceInfo() override;

  // Cancels the service requests the profile's operations may be waiting in: every code from 1022
  // to 1032 on the storage client and the server time (3001) on the locator's; before the storage
  // client exists, the locator's lookup of its address (3007). Lock order: the storage front-end's
  // lock, then the locator's.
  void CancelProfileRequests();
  bool CancelProfileOperations() override;

  // Forwarding calls of the game and the cloud save: the locator's and the authentication
  // front-end's calls, with their asynchronous flag, callback and user data.
  std::int32_t GetServerTime(std::int64_t* seconds, bool async, const NyraCallback& callback, void* userData);
  std::int32_t GetServiceUrl(const std::string& serviceName, std::string* url, bool async, const NyraCallback& callback,
                             void* userData);
  std::int32_t Authorize(const std::string& scope, std::int32_t accountType, bool async, const NyraCallback& callback,
                         void* userData);

  // Synchronous forms of the front-ends' calls: the front-end's operation of the same name, not
  // asynchronous, without user data.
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

  // The client's parts and identity, for the game and its services.
  NyraServiceDirectory& GetServices() override;
  NyraAuthorization* GetAuthorization() override;
  std::weak_ptr<PlatformLayer> GetPlatform() override;
  DataCenterSelector* GetDataCenterSelector() override;
  GlobalDeviceIdManager* GetGlobalDeviceIdManager();
  const std::string& GetClientId() const override;
  // The on-behalf-of identity the authentication client sends; nothing changes it.
  const std::string& GetForUsername() const override;
  std::int32_t GetForCredentialType() const override;
  std::int32_t GetThreadPriorityClass() const;

  // Life cycle and the worker thread.
  bool IsInitializing() override;
  // Whether the worker loop is to go on (cleared by StopThread), and "Nyra Thread" itself (under
  // the client lock; null when none runs).
  bool IsRunning() const;
  const vtwebtools::Thread* GetWorkerThread();

  // For tests of the layers above: the anonymous login and the initialising state without an
  // initialisation, the client lock as the worker loop's own calls take it, and the global device
  // id manager destroyed as the client's teardown destroys it.
  void SetAnonymousLoginForTesting(const NyraLoginInfo& login);
  void SetInitializingForTesting(bool initialising);
  vtwebtools::Mutex& ClientLockForTesting();
  void DestroyGlobalDeviceIdManagerForTesting();

 private:
  Nyra(const std::string& clientId, std::weak_ptr<PlatformLayer> platformLayer);
  static void WorkerMain(void* client, void* argument);
  // Operations 501 and 502 after their first checks; the origin, when given, receives the answer.
  std::int32_t RunInitialization(const std::string& dataCenter, std::string& result, NyraRequest* origin);
  // The handle's deleter: destroys the client, or hands it to the game thread's next delivery when
  // called on one of the client's own threads.
  static void Release(Nyra* nyra);

  // The client's event notifier, made at set-up.
  std::unique_ptr<NyraEventNotifier> eventNotifier_;
  // Identity. Under clientLock_: the anonymous login, the linked accounts' logins by type, the user id.
  NyraLoginInfo anonymousLogin_;
  std::map<std::int32_t, NyraLoginInfo> logins_;
  NyraDeviceId userIdRecord_;
  // The device information record collected at initialisation, under deviceInfoLock_.
  NyraDeviceInfo deviceInfo_;
  vtwebtools::Mutex deviceInfoLock_;
  // Made at set-up, enabled at initialisation and when the worker thread starts.
  std::unique_ptr<GlobalDeviceIdManager> globalDeviceIdManager_;
  const std::string clientId_;
  const std::string forUsername_;
  const std::int32_t forCredentialType_ = 20;
  // Life cycle: guards initialisation, the credentials and the worker thread.
  vtwebtools::Mutex clientLock_;
  // Held by StopThread for the whole stop (the join included) and by StartThread while it makes a
  // worker thread, so a thread is never started while a stopped one still runs.
  vtwebtools::Mutex threadLifeLock_;
  std::int32_t threadPriorityClass_ = 1;
  std::unique_ptr<vtwebtools::Thread> workerThread_;  // "Nyra Thread", under clientLock_
  std::atomic<bool> running_{false};                  // written under clientLock_
  // The front-ends and service clients.
  NyraServiceDirectory services_;
  std::unique_ptr<DataCenterSelector> dataCenterSelector_;
  // Set while the initialisation runs (the configuration answer may be fetched then).
  std::atomic<bool> initialising_{false};
  std::weak_ptr<PlatformLayer> platform_;
};
