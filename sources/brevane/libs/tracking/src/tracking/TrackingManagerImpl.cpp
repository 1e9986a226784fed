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

}  // namespace vtotv3
