#pragma once
// A URL connection performs HTTP transfers, one at a time. Callers hold it through the copyable
// handle UrlConnection, made by VtWebTools::CreateUrlConnection; the object behind it is a
// UrlConnectionCore, reference-counted and found through the handle manager. The core's update
// destroys it once nobody references it and no request is attached or running.
#include <cstdint>
#include <string>

#include "vtwebtools/HandleManager.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/ReferenceCounted.h"

namespace vtwebtools {

class TaskGroup;
class UrlConnectionCore;
class UrlRequestCore;
class VtWebToolsCore;

class UrlConnection : public HandleObject {
 public:
  struct CreationSettings {
    std::uint32_t maxConnections = 1;  // size of libcurl's connection cache of the transfer
    bool followRedirects = true;
    std::uint32_t connectTimeout = 120;  // seconds
    std::uint32_t stallTimeout = 600;    // seconds without received bytes before the transfer aborts
    std::uint32_t lowSpeedLimit = 0;     // bytes per second (0: off)
    std::uint32_t lowSpeedTime = 0;      // seconds
    std::string taskGroupName = "VtWebTools Default TaskGroup";  // whose workers run the transfer
    std::uint32_t queueTimeout = 1000;  // ms a queued transfer may wait while its group has no live worker
    bool acceptEncodingEnabled = true;
    std::string acceptEncoding = "gzip;q=1.0, deflate;q=1.0, identity;q=0.5, *;q=0";
    std::string userAgent;  // empty: the layer's User-Agent, filled in when the connection is made
    bool eventStream = false;      // long-lived event stream, run in the layer's internal task group
    bool chunkedDelivery = false;  // body chunks are queued apart instead of collected
    std::string caCertificatePath;
    bool debugRecord = false;
    std::string proxy;
    std::string noProxy;
  };

  UrlConnection() = default;

  // Copies every creation setting out: 0, or -100001 when the handle does not resolve.
  std::int32_t GetCreationSettings(CreationSettings* settings) const;

 private:
  friend class VtWebToolsCore;
  explicit UrlConnection(UrlConnectionCore* core);
};

class UrlConnectionCore final : public ReferenceCounted {
 public:
  enum State : std::uint32_t {
    kStateNoTransfer = 0,    // the job found no transfer
    kStateReady = 1,
    kStateRequestAttached = 2,
    kStateRunning = 3,       // the transfer job is queued or runs
    kStateCompleted = 4,     // failed, cancelled or timed out
  };

  UrlConnectionCore(const UrlConnection::CreationSettings& settings, TaskGroup* task_group);
  ~UrlConnectionCore() override;

  // Nobody references the connection and neither a request is attached nor a transfer runs.
  bool CanBeReleased() override;

  // Attaches a request to be started: 0; -100003 while a request is attached or running, -100002
  // when one is attached already. The connection holds a reference on the request.
  std::int32_t AttachRequest(UrlRequestCore* request);
  // Cancels the running transfer: -100003 when none runs.
  std::int32_t CancelRequest();
  // The update tick's check of a transfer waiting in its group's queue.
  void CheckQueueTimeout(std::uint64_t elapsed_ms);

  void SetInstanceName(const std::string& name);
  std::uint32_t GetState();
  UrlConnection::CreationSettings GetCreationSettings();
  TaskGroup* GetTaskGroup() const { return task_group_; }

 private:
  Mutex lock_;
  std::uint32_t state_ = kStateReady;
  UrlRequestCore* request_ = nullptr;  // attached, holding one reference
  UrlConnection::CreationSettings settings_;
  std::string instance_name_;
  TaskGroup* const task_group_;  // runs the transfers; not owned
};

}  // namespace vtwebtools
