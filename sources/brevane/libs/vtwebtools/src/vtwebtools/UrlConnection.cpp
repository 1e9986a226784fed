#include "vtwebtools/UrlConnection.h"

#include "vtwebtools/Result.h"
#include "vtwebtools/UrlRequest.h"
#include "vtwebtools/VtWebTools.h"

namespace vtwebtools {

UrlConnection::UrlConnection(UrlConnectionCore* core) : HandleObject(core) {}

std::int32_t UrlConnection::GetCreationSettings(CreationSettings* settings) const {
  auto* core = static_cast<UrlConnectionCore*>(Resolve(VtWebToolsCore::ConnectionKind()));
  if (!core) return kErrorInvalidHandle;
  if (settings) *settings = core->GetCreationSettings();
  return kSuccess;
}

UrlConnectionCore::UrlConnectionCore(const UrlConnection::CreationSettings& settings, TaskGroup* task_group)
    : settings_(settings), task_group_(task_group) {}

UrlConnectionCore::~UrlConnectionCore() {
  if (request_) ReleaseRegistered(request_);
}

bool UrlConnectionCore::CanBeReleased() {
  MutexLock lock(lock_);
  return ReferenceCount() <= 0 && state_ != kStateRequestAttached && state_ != kStateRunning;
}

std::int32_t UrlConnectionCore::AttachRequest(UrlRequestCore* request) {
  MutexLock lock(lock_);
  if (state_ == kStateRequestAttached || state_ == kStateRunning) return kErrorWrongState;
  if (request_) return kErrorInvalidArgument;
  if (!request) return kErrorInvalidArgument;
  request->AddRef();
  request_ = request;
  state_ = kStateRequestAttached;
  return kSuccess;
}

std::int32_t UrlConnectionCore::CancelRequest() {
  MutexLock lock(lock_);
  // Only a started transfer can be cancelled; none has been started on this connection.
  return kErrorWrongState;
}

void UrlConnectionCore::CheckQueueTimeout(std::uint64_t) {
  // No transfer job of this connection waits in a queue.
}

void UrlConnectionCore::SetInstanceName(const std::string& name) {
  MutexLock lock(lock_);
  instance_name_ = name;
}

std::uint32_t UrlConnectionCore::GetState() {
  MutexLock lock(lock_);
  return state_;
}

UrlConnection::CreationSettings UrlConnectionCore::GetCreationSettings() {
  MutexLock lock(lock_);
  return settings_;
}

}  // namespace vtwebtools
