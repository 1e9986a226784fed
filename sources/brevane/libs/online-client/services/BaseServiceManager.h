#pragma once
// The base of every online service client: a small pool of HTTP connections, a queue of service
// requests and the machinery that moves each request through the HTTP layer.
//
// A job thread of the thread manager builds a ServiceRequest and hands it to one of the send
// calls, which queue it and block until it is done. The client's worker loop calls Update on each
// pass: it collects finished transfers (waking their waiters), cancels transfers whose originating
// request was cancelled, and starts queued requests on free slots (at most maxSlots at a time).
//
// A service client is made on the client's HTTP layer, which its maker hands in; it takes its times
// from the online side's clock.
//
// Locks, in this order: the manager's lock, a request's lock, the originating request's lock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraResult.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/UrlConnection.h"
#include "vtwebtools/VtWebTools.h"

// One HTTP exchange, shared by the waiting thread and the client's update.
class ServiceRequest {
 public:
  enum State : std::uint32_t { kNew = 0, kStarted = 1, kDone = 2, kTaken = 4 };
  enum Method : std::int32_t { kGet = 0, kPost = 1, kDelete = 2, kHead = 3 };

  // The origin, when given, is copied: the copy shares its state, lock and cancellation flag; its
  // operation code is kept in originOpCode.
  explicit ServiceRequest(const NyraRequest* origin = nullptr);

  // url when it is set, else urlPrefix + baseUrl + path.
  std::string GetFullUrl(const std::string& baseUrl) const;
  // Under the request's lock: result 606, response "606", done.
  void FinishCancelled();
  // Under the request's lock: done, and the waiter woken.
  void FinishLocked();

  std::uint32_t state = kNew;  // under requestLock
  std::mutex requestLock;
  std::condition_variable done;
  std::int32_t method = kGet;
  std::int32_t resultCode = NyraResult::kNoService;
  std::int32_t opCode = 0;
  std::string url;
  std::string urlPrefix;
  std::string path;
  std::string data;  // the query (GET, HEAD, DELETE) or the body (POST)
  std::string response;
  std::map<std::string, std::string> requestHeaders;
  // Names of the answer's header fields wanted back; each one present receives its value.
  std::map<std::string, std::string> responseHeaders;
  bool followRedirects = true;
  bool eventStream = false;
  // The most answer bytes the request takes (0: its service's cap); a longer answer fails with
  // the HTTP layer's -100005.
  std::uint64_t maxAnswerBytes = 0;
  std::atomic<bool> waiterReturned{false};
  // The connection whose started transfer the waiting thread carries out itself (under
  // requestLock): set by the start, taken by the waiter. The answer then reaches the waiter when
  // the transfer ends, without a pass of the worker loop in between.
  vtwebtools::UrlConnection carrier;
  std::unique_ptr<NyraRequest> origin;
  // The operation code of the originating request when the request was made (0 without one):
  // cancelling an operation finds its requests whatever code of the service they carry.
  std::int32_t originOpCode = 0;
};

using ServiceRequestPtr = std::shared_ptr<ServiceRequest>;

class BaseServiceManager {
 public:
  // Connection states of GetConnectionState.
  enum ConnectionState : std::int32_t { kRunning = 1, kIdle = 2, kEnded = 3 };

  BaseServiceManager(vtwebtools::VtWebTools& http, const std::string& serviceName, const std::string& clientId,
                     std::int32_t maxSlots);
  // Every running and queued request finishes as cancelled (606); transfers are cancelled.
  virtual ~BaseServiceManager();
  BaseServiceManager(const BaseServiceManager&) = delete;
  BaseServiceManager& operator=(const BaseServiceManager&) = delete;

  // Collects a finished transfer's result into the request and wakes its waiter.
  virtual void OnRequestComplete(vtwebtools::UrlConnection& connection, ServiceRequest& request);
  // Starts the request on the connection (made anew when missing or busy); false when the HTTP
  // layer gives no request handle. A request the layer refuses to build (a header it does not
  // take) is not sent: it is finished with the layer's code (-100002) and false is answered.
  virtual bool StartRequest(vtwebtools::UrlConnection& connection, ServiceRequest& request);
  virtual std::int32_t GetConnectionState(const vtwebtools::UrlConnection& connection);
  // One tick of the client's worker loop.
  virtual void Update();
  virtual bool NeedsUrlRefresh();
  // Hooks of the locator client: the "Date" of each answer, and completed requests of 3005.
  virtual void SetServerDate(const std::string& date);
  virtual std::string GetServerDate();
  virtual void ParseLocatorResponse(const std::string& body, ServiceRequest& request);
  virtual void OnStreamData(vtwebtools::UrlConnection& connection);

  // Queue the request and wait until it is done: the result code; the answer up to its first zero
  // byte; or a copy of every byte of the answer (none and 0 for an empty answer; the caller frees
  // the buffer with delete[]).
  std::int32_t SendCompleteRequest(const ServiceRequestPtr& request);
  std::int32_t SendCompleteRequestString(const ServiceRequestPtr& request, std::string& text);
  std::int32_t SendCompleteRequestData(const ServiceRequestPtr& request, std::uint8_t*& bytes, std::int32_t& size);

  // A JSON answer as response records, read strictly (no comments; the top level an object, an
  // array or null): an array gives one per element, null none, an object one; -22 without text,
  // -12 for a syntax error, a comment or another top level.
  static std::int32_t ParseResponse(const char* text, std::size_t length, std::vector<NyraResponse>& records,
                                    std::int32_t tag);
  // Query helpers: the prefix and the percent-encoded value when both are non-empty; the name and
  // the encoded decimal number when the name is non-empty and the number positive (or 0 with
  // allowZero).
  static void AppendEncodedParam(std::string& text, const std::string& prefix, const std::string& value);
  static void AppendEncodedIntParam(std::string& text, const std::string& name, std::int32_t value, bool allowZero);
  static void AppendEncodedUIntParam(std::string& text, const std::string& name, std::uint32_t value, bool allowZero);
  // Cancels every queued and running request of the operation code, or whose originating request
  // carries it; the others keep their order. 0.
  std::int32_t CancelAllRequests(std::int32_t opCode);
  // Finishes every running and queued request as cancelled (606) and takes no more: a request sent
  // afterwards is finished as cancelled at once. The client's stop runs it, since a job still inside
  // a stopped client keeps the client alive but nothing drives it any more.
  void Shutdown();

  // The service's address, under the lock.
  void SetBaseUrl(const std::string& url);
  std::string GetBaseUrl();
  // After the worker loop asked for a fresh address: the refresh time, the count and the flag reset.
  void ResetUrlRefresh();

  // Inspection, under the lock.
  std::int32_t GetSlotCount();
  std::size_t GetPendingCount();

  // Whether the request carries a secret (an access or refresh token, a password, a transfer code
  // or an Authorization header): such a request follows no redirect to another host.
  static bool CarriesSecret(const ServiceRequest& request);

  const std::string serviceName;
  const std::string clientId;
  bool refreshWithCredential = false;
  std::int32_t refreshAccountType = 20;

 protected:
  // The address, for overrides that run inside the tick (the manager's lock is held there).
  const std::string& BaseUrlLocked() const { return baseUrl_; }
  void SetBaseUrlLocked(const std::string& url) { baseUrl_ = url; }

  vtwebtools::Mutex lock_;
  vtwebtools::VtWebTools* http_ = nullptr;
  // The most answer bytes a request of this service takes unless it names its own cap: the JSON
  // answers' cap of the platform configuration (read at each request).
  virtual std::uint64_t AnswerCap() const;

 private:
  // A free slot's connection fit for the request (its settings): the slot's own, else a spare one
  // that fits (the slot's goes to the spares), else one made anew.
  void PrepareConnection(std::size_t slot, const ServiceRequest& request);
  vtwebtools::UrlConnection NewConnection(const ServiceRequest& request);
  // A ready connection made with these settings.
  static bool Fits(const vtwebtools::UrlConnection& connection,
                   const vtwebtools::UrlConnection::CreationSettings& wanted);
  // Keeps an idle connection among the spares (the oldest spare goes beyond kMaxSpares).
  void KeepSpare(vtwebtools::UrlConnection&& connection);
  // The connection settings the request needs: its flags, its cap, and the limits of the platform
  // configuration (a stream has none).
  vtwebtools::UrlConnection::CreationSettings SettingsFor(const ServiceRequest& request) const;
  // Whether the request has been finished (its start refused it).
  static bool IsFinished(ServiceRequest& request);
  // Under the lock: the live head of the queue (cancelled heads are finished on the way), or none.
  ServiceRequestPtr LiveHeadLocked();
  std::int32_t WaitDone(const ServiceRequestPtr& request);
  // Whether the manager can still collect a carried transfer: its shutdown clears it, and a
  // collection holds the lock, so a shutdown waits for a running collection to end.
  struct Life {
    std::mutex lock;
    bool alive = true;
  };
  // After the waiter carried its transfer: collects it as the worker loop's pass would, unless the
  // pass did already or the manager has shut down.
  static void CollectCarried(const std::shared_ptr<Life>& life, BaseServiceManager& manager,
                             const ServiceRequestPtr& request);
  std::uint64_t NowSeconds() const;

  std::deque<ServiceRequestPtr> pending_;
  std::vector<ServiceRequestPtr> active_;
  std::vector<vtwebtools::UrlConnection> connections_;
  // Idle connections whose settings no slot needed last: requests of one service differ in their
  // limits (a stored value's answer cap is not a JSON answer's), and a connection kept for each kind
  // keeps its open connection and TLS session instead of a new handshake at every change. Oldest
  // first.
  static constexpr std::size_t kMaxSpares = 3;
  std::vector<vtwebtools::UrlConnection> spares_;
  std::string baseUrl_;
  std::int32_t startedCount_ = 0;
  std::uint64_t lastRefreshTime_ = 0;
  bool needsUrlRefresh_ = false;
  std::int32_t slotCount_ = 1;
  std::int32_t maxSlots_ = 1;
  bool stopped_ = false;
  const std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

namespace NyraUtils {
// Every character advanced n times: '9' to '0', 'z' to 'a', 'Z' to 'A', anything else to the next
// character code.
std::string CopyString(const std::string& text, std::int32_t n);
}  // namespace NyraUtils
