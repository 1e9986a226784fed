#pragma once
// The online client as its parts see it. The client (Nyra) implements it; every part that works
// for the client - the front-ends, the data-centre selection, the global device id manager, the
// config store, the locator client - is handed a weak handle to it when it is made. The handle
// shares the client's own, so it expires the moment the game lets the client go (the parts then
// answer 811), and a part that locks it keeps the client alive for its call.
//
// Beside the questions a part may ask of the live client, this type holds what the online side has
// once per process: the clock of every wait, the initialised state, the HTTP layer instance, the
// marker of the client's own threads and the completion of queued operations with their delivery
// on the game thread (the pending list outlives any client).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTask.h"
#include "vtwebtools/Clock.h"

class DataCenterSelector;
class NyraAuthorization;
class NyraServiceDirectory;
class PlatformLayer;
struct NyraDeviceInfo;
struct NyraLoginInfo;
namespace vtwebtools {
class VtWebTools;
}

class NyraContext {
 public:
  NyraContext() = default;
  // A client handed to the game thread's delivery for its teardown is destroyed through this type.
  virtual ~NyraContext();
  NyraContext(const NyraContext&) = delete;
  NyraContext& operator=(const NyraContext&) = delete;

  // ---- What a part asks of the live client ----

  // Credential kinds of GetCredentialInfo.
  enum CredentialKind : std::int32_t {
    kCredentialUsername = 0,
    kCredentialPassword = 1,
    kCredentialText = 2,  // type text, ":", user name
    kCredentialType = 3,
  };

  // The front-ends, the service clients, their names, locks and creation locks.
  virtual NyraServiceDirectory& GetServices() = 0;
  // The authorisation every service's call frame uses (the authentication front-end); null when
  // the client has none.
  virtual NyraAuthorization* GetAuthorization() = 0;
  // The platform layer the game created the client with (empty once the game let it go).
  virtual std::weak_ptr<PlatformLayer> GetPlatform() = 0;
  // True while operation 501 or 502 runs (the configuration answer may be fetched then).
  virtual bool IsInitializing() = 0;
  // The selection of this start of the client.
  virtual DataCenterSelector* GetDataCenterSelector() = 0;
  // Accounts, identity and the device record (the client's own Parts describe them).
  virtual std::int32_t GetCredentialInfo(std::int32_t accountType, std::int32_t kind, std::string& out) = 0;
  // 0 when the account type is logged in (20 always), -19 when not, -21 before initialisation.
  virtual std::int32_t IsAccountLoggedIn(std::int32_t accountType) = 0;
  // The authentication front-end's changes of the logins (under the client's lock).
  virtual void SetLogin(const NyraLoginInfo& login) = 0;
  virtual void RemoveLogin(std::int32_t accountType) = 0;
  // The logins by account type, the anonymous login under 20, copied under the client's lock: a
  // caller that sends requests for them holds no lock while it does.
  virtual std::map<std::int32_t, NyraLoginInfo> CopyLogins() = 0;
  // The identifier the game created the client with, sent by every service client.
  virtual const std::string& GetClientId() const = 0;
  // The on-behalf-of identity the public calls of the authentication service send.
  virtual const std::string& GetForUsername() const = 0;
  virtual std::int32_t GetForCredentialType() const = 0;
  // The device record collected at initialisation (its device id and global device id).
  virtual NyraDeviceInfo GetCollectedDeviceInfo() = 0;
  virtual NyraDeviceInfo GetDeviceInfo() = 0;
  virtual std::int32_t GetGlobalDeviceId(std::string& out) = 0;
  // The global device id manager's report of the id the service assigned in this run: it goes into
  // the client's device record.
  virtual void SetReceivedGlobalDeviceId(const std::string& id) = 0;
  // Operations 501 and 502, which the operation table and the data-centre selection start.
  virtual std::int32_t Initialize(std::string& result) = 0;
  virtual std::int32_t InitializeAndLoadServiceUrls(const std::string& dataCenter, std::string& result) = 0;
  virtual std::int32_t HandleInitializeAndLoadServiceUrls(NyraRequest& request) = 0;
  // The local user profile's shutdown: cancels the profile's queued operations (606) and the
  // service requests its running ones wait in; true while one of them still runs or waits.
  virtual bool CancelProfileOperations() = 0;

  // ---- Once per process ----

  // The clock of every wait of the online side (polls, time-outs, refresh times); null restores the
  // system's. It must outlive its users.
  static void SetClock(vtwebtools::Clock* clock);
  static vtwebtools::Clock& GetClock();

  // True from a successful initialisation until StopThread.
  static bool IsInitialized();
  // Sets the initialised state without an initialisation, for tests of the layers above.
  static void SetInitializedForTesting(bool initialised);

  // The process-wide HTTP layer instance, created and initialised (with the configured CA file and
  // the online side's clock) on first use. Every transfer it ends wakes the worker loop.
  static vtwebtools::VtWebTools* InitializeHttp();

  // The worker loop's pause between passes: the configured period, ended early by WakeWorker, so
  // that a request queued on a service client or the thread manager, or a transfer that ended, is
  // taken up when it happens instead of at the next pass. On a clock a test drives it is that
  // clock's sleep.
  static void PauseWorker(std::int32_t milliseconds);
  static void WakeWorker();

  // Marks the calling thread as one of the client's own (job threads, the worker thread): a last
  // handle dropped there hands the teardown to the game thread.
  static void EnterClientThread();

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
    NyraContext* client = nullptr;         // kTeardown
    // Delivers the record: the task's callback (when there is one), the request's callback (a
    // request without one is passed over), or the client's teardown.
    void Invoke();
  };
  static void CompleteRequest(const NyraRequest& request);
  static void CompleteTask(const NyraTask& task, const std::string& text, std::int32_t error);
  static void DispatchPendingCallbacks();
  // Records waiting for delivery.
  static std::size_t PendingCallbackCount();

 protected:
  static void MarkInitialized(bool initialised);
  static bool OnClientThread();
  static void AppendPending(std::unique_ptr<PendingCallback> record);
  // The client's set-up forgets the HTTP layer instance of an earlier client; its destruction
  // terminates the instance it used.
  static void ForgetHttp();
  static void TerminateHttp();
};
