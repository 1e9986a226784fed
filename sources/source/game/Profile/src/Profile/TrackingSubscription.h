#pragma once
// TrackingSubscription: the game tracking manager's subscription to the trackers of one event id.
// Each set a tracker emits is copied into the subscription's own record, takes the subscription's
// event id (whatever id the tracker used) and goes to AppTrackingManager::AddEvent.
#include <cstdint>
#include <memory>
#include <vector>

#include "Profile/TrackingParams.h"
#include "core/Signal.h"

class AppTrackingManager;
class EventTracker;

class TrackingSubscription {
 public:
  TrackingSubscription(AppTrackingManager& manager, std::int32_t eventId);
  TrackingSubscription(const TrackingSubscription&) = delete;
  TrackingSubscription& operator=(const TrackingSubscription&) = delete;
  virtual ~TrackingSubscription();

  // Keeps the tracker and listens to its output; a null tracker is ignored.
  void Attach(const std::shared_ptr<EventTracker>& tracker);
  virtual void OnEvent(const TrackingParams& emitted);

  std::int32_t EventId() const { return eventId_; }
  const std::vector<std::shared_ptr<EventTracker>>& Trackers() const { return trackers_; }

 private:
  AppTrackingManager& manager_;
  std::vector<std::shared_ptr<EventTracker>> trackers_;
  TrackingParams params_;
  std::int32_t eventId_;
  kiv::ScopedConnectionList connections_;
};
