#pragma once
// A URL connection performs HTTP transfers, one at a time, on a libcurl easy handle that it makes
// at its first start and keeps for its whole life, so that libcurl's connection cache (keep-alive
// connections, TLS sessions) serves all its requests. Callers hold it through the copyable handle
// UrlConnection, made by VtWebTools::CreateUrlConnection; the object behind it is a
// UrlConnectionCore, reference-counted and found through the handle manager. The core's update
// destroys it once nobody references it and no request is attached or running.
//
// Starting a request attaches it, configures the easy handle (reset first, so nothing of the last
// request carries over) and queues one transfer job on the connection's task group. A worker runs
// the job: one blocking curl_easy_perform, then the result is published: the response record
// (UrlResponse.h), the last error and the new state.
//
// Transfers reach http and https only, also through redirects (a transfer that starts on https
// follows redirects to https only), and TLS always verifies the peer and its host name: against the
// connection's CA file, else the layer's, else the system's store. An empty proxy setting means no
// proxy, whatever the environment says.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "vtwebtools/Clock.h"
#include "vtwebtools/DataBuffer.h"
#include "vtwebtools/HandleManager.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/ReferenceCounted.h"
#include "vtwebtools/ServerSideEventParser.h"
#include "vtwebtools/TaskGroup.h"
#include "vtwebtools/TransferLimits.h"
#include "vtwebtools/UrlResponse.h"

namespace vtwebtools {

class TaskGroup;
class UrlConnectionCore;
class UrlRequest;
class UrlRequestCore;
class UrlTransfer;
class VtWebToolsCore;

class UrlConnection : public HandleObject {
 public:
  struct CreationSettings {
    std::uint32_t maxConnections = 1;  // size of libcurl's connection cache of the transfer
    bool followRedirects = true;
    // False: redirects are followed only to the request's own host and port; a redirect elsewhere
    // ends the transfer with that redirect as its answer (for requests that carry a secret).
    bool redirectsToOtherHosts = true;
    std::uint32_t connectTimeout = 120;  // seconds
    std::uint32_t stallTimeout = 600;    // seconds without received bytes before the transfer aborts (0: never)
    // A transfer that moves fewer than lowSpeedLimit bytes a second on average over lowSpeedTime
    // seconds, or that still runs transferDeadline seconds after its start, fails with -100008.
    // All three are measured on the layer's clock (so tests drive them), and an event stream has
    // neither limit. 0 switches a limit off.
    std::uint32_t lowSpeedLimit = 0;                             // bytes per second
    std::uint32_t lowSpeedTime = 0;                              // seconds
    std::uint32_t transferDeadline = 0;                          // seconds
    std::string taskGroupName = "VtWebTools Default TaskGroup";  // whose workers run the transfer
    std::uint32_t queueTimeout = 1000;  // ms a queued transfer may wait while its group has no live worker
    bool acceptEncodingEnabled = true;
    std::string acceptEncoding = "gzip;q=1.0, deflate;q=1.0, identity;q=0.5, *;q=0";
    std::string userAgent;         // empty: the layer's User-Agent, filled in when the connection is made
    bool eventStream = false;      // long-lived event stream, run in the layer's internal task group
    bool chunkedDelivery = false;  // body chunks are queued apart (TakeChunks) instead of collected
    // The certificate authorities TLS peers are checked against; empty: the layer's, filled in when
    // the connection is made, and when that is empty too, the system's store.
    std::string caCertificatePath;
    bool debugRecord = false;  // each transfer leaves a debug record (DebugRecord.h)
    std::string proxy;         // empty: no proxy (the environment's proxy variables are not read)
    std::string noProxy;       // hosts reached without the proxy
    // What a server can make a transfer hold in memory (TransferLimits.h); beyond one the transfer
    // ends with -100005.
    std::uint64_t maxBodyBytes = TransferLimits().maxBodyBytes;
    std::uint64_t maxChunkQueueBytes = TransferLimits().maxChunkQueueBytes;
    std::uint64_t maxEventLineBytes = TransferLimits().maxEventLineBytes;
    std::uint32_t maxQueuedEvents = TransferLimits().maxQueuedEvents;
  };

  UrlConnection() = default;

  // Attaches the request and starts its transfer: 0; -100001 when the connection does not resolve,
  // -100002 when the request does not; the attach's code (-100003 while a request is attached or
  // running, -100002 when one is attached already); else the start's code: -100003 (the layer is
  // cancelling), -100005 (the transfer's parts could not be made), -100006 (the request has no
  // URL), -100000 (the download file did not open), or the task group's (-100007: no worker
  // configured). After a failed start the request and the connection are completed (state 4) and
  // the start's code is the connection's last error.
  // A transfer goes to an idle worker at once; with callerCarries it waits in its task group's
  // queue for the caller's RunQueuedTransfer instead, and a worker takes it only at the layer's
  // next tick if the caller has not by then.
  std::int32_t StartRequest(const UrlRequest& request, bool callerCarries = false);
  // Carries out the started transfer on the calling thread when it still waits in its task
  // group's queue: true once it has ended here (the connection shows its end as after a worker's
  // transfer), false when a worker has it or no transfer waits.
  bool RunQueuedTransfer();
  // Cancels the running transfer: 0; -100003 when none runs; -100001. A queued transfer completes
  // at once, a running one at libcurl's next call of the handler; either ends with -100012.
  std::int32_t CancelRequest();
  // The connection's response, which always shows its latest transfer.
  UrlResponse GetUrlResponse() const;
  bool IsReady() const;      // no transfer pending
  bool IsRunning() const;    // a request is attached, or its transfer queued or running
  bool IsCompleted() const;  // failed, cancelled or timed out; also when the handle does not resolve
  // The result of the last transfer; -100001 when the handle does not resolve.
  std::int32_t GetLastError() const;
  // The eventStream setting (false when the handle does not resolve).
  bool GetSettingsFlag() const;
  // Copies every creation setting out: 0, or -100001 when the handle does not resolve.
  std::int32_t GetCreationSettings(CreationSettings* settings) const;
  // Moves the events the stream has delivered so far out, oldest first, behind those already in
  // events; also while the transfer runs. 0; -100001; -100003 for a connection that is no event
  // stream.
  std::int32_t TakeEvents(std::deque<ServerSideEvent>& events);
  // Moves the body chunks delivered so far out, in arrival order (chunkedDelivery); also while the
  // transfer runs. 0, or -100001.
  std::int32_t TakeChunks(std::vector<std::unique_ptr<DataBuffer>>& chunks);

 private:
  friend class VtWebToolsCore;
  explicit UrlConnection(UrlConnectionCore* core);
  UrlConnectionCore* Core() const;
};

// Maps libcurl's result to the layer's code: -100101 unsupported protocol, -100102 malformed URL,
// -100104 host not resolved, -100105 connection failed, -100008 timed out, -100106 TLS connection
// or peer verification failed, -100012 aborted by the progress function, -100103 too many
// redirects, -100000 anything else.
std::int32_t MapCurlResult(int code);

class UrlConnectionCore final : public ReferenceCounted {
 public:
  enum State : std::uint32_t {
    kStateNoTransfer = 0,  // the job found no transfer
    kStateReady = 1,       // no transfer pending; after a success the response holds the result
    kStateRequestAttached = 2,
    kStateRunning = 3,    // the transfer job is queued or runs
    kStateCompleted = 4,  // failed, cancelled, timed out, or failed to start; no response
  };
  // At most this many redirects are followed; a loop ends with -100103.
  static constexpr long kMaxRedirects = 30;

  // The clock measures stalls (the system's when null); it must outlive the connection.
  UrlConnectionCore(const UrlConnection::CreationSettings& settings, TaskGroup* taskGroup, Clock* clock);
  ~UrlConnectionCore() override;

  // Nobody references the connection and neither a request is attached nor a transfer runs.
  bool CanBeReleased() override;

  // Attaches a request to be started: 0; -100003 while a request is attached or running, -100002
  // when one is attached already. The connection holds a reference on the request and the previous
  // response record goes.
  std::int32_t AttachRequest(UrlRequestCore* request);
  // Starts the attached request (see UrlConnection::StartRequest); -100003, changing nothing,
  // unless a request is attached and waits.
  std::int32_t StartRequest();
  // The transfer job: performs the transfer and publishes its result, then calls the transfer
  // listener when announceEnd is set. Runs without the connection's lock: while the state is 3 the
  // job alone uses the transfer, request and response.
  void Update(bool announceEnd);
  // Takes the transfer job out of its group's queue and runs it on the calling thread: false when
  // no job of this connection waits there.
  bool RunQueuedTransfer();
  static void TransferJobEntry(void* connection, void* argument);
  std::int32_t CancelRequest();
  // From now on every start fails with -100003: the layer is cancelling.
  void RefuseStarts();
  // The update tick's check of a transfer waiting in its group's queue: after more than
  // queueTimeout milliseconds of ticks without a live worker in the group it fails with -100013.
  void CheckQueueTimeout(std::uint64_t elapsedMs);

  // The response record, null while running or when there is none. It stays valid until the next
  // request is attached.
  const UrlResponseCore* GetResponseRecord();
  std::int32_t TakeEvents(std::deque<ServerSideEvent>& events);
  void TakeChunks(std::vector<std::unique_ptr<DataBuffer>>& chunks);

  void SetInstanceName(const std::string& name);
  // Called whenever a transfer of this connection ends, after the state shows it (see
  // VtWebToolsSettings::transferEnded). Set before the first start.
  void SetTransferListener(WakeListener listener);
  std::uint32_t GetState() const { return state_.load(); }
  std::int32_t GetLastError() const { return lastError_.load(); }
  UrlConnection::CreationSettings GetCreationSettings();
  TaskGroup* GetTaskGroup() const { return taskGroup_; }
  // The last transfer's debug record as JSON text (empty without the debugRecord setting, and
  // while a transfer runs).
  std::string GetDebugText();

 private:
  // Completes a failed start. A request this start did not claim keeps its state when another
  // connection is sending it.
  std::int32_t FailStart(std::int32_t code, bool requestClaimed);
  // Gives the attached request its final state and back its reference.
  void FinishRequest(std::uint32_t requestState);
  // Completes a transfer whose job was taken out of the queue before any worker ran it.
  void CompleteUnrun(std::int32_t error);
  // The result of a performed transfer from libcurl's code and whether the download file was
  // written completely.
  std::int32_t TransferError(int code, bool fileWritten);
  // The easy handle's options; a secure transfer follows redirects to https only.
  void ApplyOptions(bool secure);

  Mutex lock_;
  std::atomic<std::uint32_t> state_{kStateReady};
  UrlRequestCore* request_ = nullptr;  // attached, holding one reference
  std::unique_ptr<UrlResponseCore> response_;
  const UrlConnection::CreationSettings settings_;
  std::unique_ptr<UrlTransfer> transfer_;
  std::string instanceName_;
  std::atomic<std::int32_t> lastError_{0};
  TaskGroup* const taskGroup_;  // runs the transfers; not owned
  std::uint64_t queuedMs_ = 0;  // ticks the queued job waited without a live worker
  std::string debugText_;
  bool refusingStarts_ = false;
  Clock* const clock_;
  WakeListener transferEnded_;
};

}  // namespace vtwebtools
