#pragma once
// The HTTP layer's facade and core. A caller owns a VtWebTools facade, initialises it once, creates
// connections and requests through it as handle objects, and keeps it ticking: either the layer runs
// its own update thread, or the caller calls Update from its own loop. Behind the facade stands one
// VtWebToolsCore: it owns the task groups whose workers perform the transfers, keeps the live
// connection and request objects, builds the User-Agent and holds one use of libcurl's global state.
//
// Several facades can live in one process; each owns its own core, while the handle manager, the
// handle serial counter and libcurl's global state are shared by all of them.
//
// Lock order: core, connection, request, task group, worker; the handle manager's lock is taken
// last and alone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "vtwebtools/Clock.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/ReferenceCounted.h"
#include "vtwebtools/TaskGroup.h"
#include "vtwebtools/Thread.h"
#include "vtwebtools/UrlConnection.h"
#include "vtwebtools/UrlRequest.h"

namespace vtwebtools {

// The name of the task group every connection runs in unless it names another.
inline constexpr char kDefaultTaskGroupName[] = "VtWebTools Default TaskGroup";

struct VtWebToolsSettings {
  // The defaults below, with the five platform texts from GetPlatformInfo.
  VtWebToolsSettings();

  bool useUpdateThread = true;  // the core starts its own update thread
  // Pause of the update thread after each update; a job queued in one of the core's task groups,
  // or a worker getting ready for one, ends the pause at once.
  std::int32_t updateIntervalMs = 100;
  std::int32_t updateThreadPriority = 1;
  TaskGroup::Settings defaultTaskGroup{0, 100, 1, 0, 1000};
  std::string productName;  // first token of the User-Agent
  std::string productVersion;
  std::string osName;
  std::string osVersion;
  std::string deviceModel;
  // Name of this layer instance, given to every connection for its debug record; empty: the core's
  // identity text.
  std::string instanceName;
  // The certificate authorities TLS peers are checked against, for every connection that names no
  // file of its own; empty: the system's store.
  std::string caCertificatePath;
  // The monotonic clock of the ticks, the teardown's wait, queue time-outs and stalls; null: the
  // system's. It must outlive the core and its connections.
  Clock* clock = nullptr;
  // Called on the thread that ends a transfer of any of the core's connections (finished, failed,
  // cancelled, or dropped from its queue), once the connection shows the end: a loop that polls its
  // connections can wait for this instead of its period. A transfer that its caller carried out
  // (UrlConnection::RunQueuedTransfer) ends in the caller's hands and calls nothing. The context
  // must outlive the core.
  void (*transferEnded)(void* context) = nullptr;
  void* transferEndedContext = nullptr;
};

// The five platform texts: product (from the application's name: the text from its first '.' on,
// '.' included, else "iOSApp"), version (the application's, else "0.0"), OS name ("iOS"), OS
// version (the system's) and machine. Always true.
bool GetPlatformInfo(std::string& product, std::string& version, std::string& osName, std::string& osVersion,
                     std::string& machine);

// "product/version" when the product is not empty, then " VtWebTools/2.0", a blank, OS name, "/",
// OS version, " (", machine, ")".
std::string BuildUserAgent(const VtWebToolsSettings& settings);

// libcurl's process-wide global state, used by every core: the first use initialises it, the last
// one cleans it up, and the two never overlap.
void CurlGlobalInit();
void CurlGlobalCleanup();
// The functions the global use calls (tests count them); null members restore libcurl's own.
struct CurlGlobalFunctions {
  int (*init)(long flags) = nullptr;
  void (*cleanup)() = nullptr;
};
void SetCurlGlobalFunctions(const CurlGlobalFunctions& functions);

class VtWebToolsCore final : public ReferenceCounted {
 public:
  VtWebToolsCore();            // takes a use of libcurl's global state
  ~VtWebToolsCore() override;  // Terminate(500), then gives the use back

  // -100003 when initialised already; -100010 or -100005 when no connection or request handle kind
  // is left; the default task group's code when it cannot be made (the update thread is stopped
  // again); 0.
  std::int32_t Initialize(const VtWebToolsSettings& settings);
  // One tick: task groups, queue checks, then destroys unreferenced idle connections and requests.
  // 0 without work when another thread holds the core; -100003 when not initialised.
  std::int32_t Update();
  // Refuses further creations and starts (-100003) until the teardown and cancels running
  // transfers; 0. Only the first call while cancelling does anything.
  std::int32_t CancelAll();
  // Cancels every running transfer (also after CancelAll), waits up to the time-out for the objects
  // to be released, then tears down; 0.
  std::int32_t Terminate(std::uint32_t timeoutMs);

  UrlConnection CreateUrlConnection();
  UrlConnection CreateUrlConnectionWithSettings(const UrlConnection::CreationSettings& settings);
  UrlRequest CreateUrlRequest(const UrlRequest::CreationSettings& settings);
  // -100002 when a group of that name exists; the settings' code when they are refused; 0.
  std::int32_t CreateTaskGroup(const std::string& name, const TaskGroup::Settings& settings);
  // The named group, or the internal event-stream group for an event stream; null when there is no
  // such group. The group lives until the teardown.
  TaskGroup* FindTaskGroup(const std::string& name, bool eventStream);

  // Unused and no live object left.
  bool CanBeReleased() override;
  bool IsInitialized() const { return initialized_.load(); }
  std::string GetUserAgent();

  // The process-wide handle kinds of connections and requests (0 before the first Initialize).
  static std::uint32_t ConnectionKind();
  static std::uint32_t RequestKind();

 private:
  static void UpdateThreadMain(void* userData, void* argument);
  // The task groups' wake listener: ends the update thread's pause.
  static void WakeUpdateThread(void* core);
  // Update; ran is false when another thread held the core and the tick did nothing.
  std::int32_t Tick(bool& ran);
  std::int32_t CreateTaskGroupLocked(const std::string& name, const TaskGroup::Settings& settings);
  TaskGroup* FindTaskGroupLocked(const std::string& name, bool eventStream);
  void StopUpdateThread();
  // Sets the cancelling flag, makes every connection refuse starts and cancels the running
  // transfers; the caller holds the core lock.
  void CancelLocked();
  void Teardown();
  Clock& TheClock() const { return settings_.clock ? *settings_.clock : Clock::System(); }

  std::map<std::string, std::unique_ptr<TaskGroup>> taskGroups_;
  TaskGroup internalTaskGroup_;  // event-stream connections
  std::set<UrlConnectionCore*> connections_;
  std::set<UrlRequestCore*> requests_;
  VtWebToolsSettings settings_;
  std::string userAgent_;
  Mutex mutex_;
  std::unique_ptr<Thread> updateThread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelling_{false};
  std::atomic<bool> initialized_{false};
  // The previous tick's clock reading plus one (0: no tick yet).
  std::atomic<std::uint64_t> previousUpdate_{0};
  // The update thread's pause, which a stop or a wake-up ends at once.
  std::mutex pauseMutex_;
  std::condition_variable pause_;
  bool woken_ = false;  // under pauseMutex_
};

class VtWebTools {
 public:
  VtWebTools() = default;
  // Shares the other facade's core, taking one use.
  VtWebTools(const VtWebTools& other);
  // Drops the current core as Terminate does, then shares the other's; nothing on self-assignment.
  VtWebTools& operator=(const VtWebTools& other);
  ~VtWebTools();  // Terminate

  // -100003 when the facade's core is initialised; otherwise a new core's Initialize result
  // (-100005 when no core could be made). On failure the facade stays uninitialised.
  std::int32_t Initialize(const VtWebToolsSettings& settings);
  bool IsInitialized() const;
  // The core's Update; -100001 when not initialised.
  std::int32_t Update();
  // The core's CancelAll; -100001 when not initialised.
  std::int32_t CancelAll();
  // -100001 when not initialised; -100003, with nothing changed, while another facade shares the
  // core; otherwise as Terminate.
  std::int32_t Shutdown();
  // TerminateWithTimeout(500).
  std::int32_t Terminate();
  // Gives back the facade's use of its core; the last user terminates it with the time-out and
  // destroys it. 0.
  std::int32_t TerminateWithTimeout(std::uint32_t timeoutMs);

  // Empty handles when not initialised.
  UrlConnection CreateUrlConnection();
  UrlConnection CreateUrlConnectionWithSettings(const UrlConnection::CreationSettings& settings);
  UrlRequest CreateUrlRequest();

  // The core, null when there is none.
  VtWebToolsCore* GetCore() const { return core_; }

 private:
  VtWebToolsCore* core_ = nullptr;
};

}  // namespace vtwebtools
