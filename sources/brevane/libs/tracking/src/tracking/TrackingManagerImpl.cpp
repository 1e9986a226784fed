#include "tracking/TrackingManagerImpl.h"

#include "tracking/EventStore.h"

namespace vtotv3 {

bool TrackingManagerImpl::AddEvent(const std::shared_ptr<Event>& event, bool writeNow) {
  return store.Push(event, true, !writeNow, writeNow);
}

double TrackingManagerImpl::SessionElapsed() const {
  if (!sessionClockRunning) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - sessionClockStart).count();
}

void TrackingManagerImpl::StartSessionClock() {
  sessionClockStart = std::chrono::steady_clock::now();
  sessionClockRunning = true;
}

void TrackingManagerImpl::StopSessionClock() { sessionClockRunning = false; }

std::shared_ptr<const TrackingService> TrackingManagerImpl::GetTrackingService() const {
  std::lock_guard<std::mutex> hold(serviceLock_);
  return service_;
}

void TrackingManagerImpl::SetTrackingService(const std::string& host, const bool* useTls) {
  std::lock_guard<std::mutex> hold(serviceLock_);
  auto next = std::make_shared<TrackingService>(*service_);
  next->trackingHost = host;
  if (useTls != nullptr) next->useTls = *useTls;
  service_ = std::move(next);
}

}  // namespace vtotv3
