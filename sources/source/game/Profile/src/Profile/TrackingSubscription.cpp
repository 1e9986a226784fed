/*
 * Passes each set a tracker emits to the manager under the subscription's own event id, reusing
 * one record.
 */
#include "Profile/TrackingSubscription.h"

#include "Profile/AppTrackingManager.h"
#include "Profile/EventTracker.h"

TrackingSubscription::TrackingSubscription(AppTrackingManager& manager, std::int32_t eventId)
    : manager_(manager), eventId_(eventId) {}

TrackingSubscription::~TrackingSubscription() = default;

void TrackingSubscription::Attach(const std::shared_ptr<EventTracker>& tracker) {
  if (!tracker) return;
  trackers_.push_back(tracker);
  // connections_ is the last member and so destroyed first, before the trackers and record its
  // handlers use.
  connections_ += tracker->sigEvent.Connect([this](const TrackingParams& emitted) { OnEvent(emitted); });
}

void TrackingSubscription::OnEvent(const TrackingParams& emitted) {
  params_.params = emitted.params;
  params_.eventId = eventId_;
  manager_.AddEvent(params_);
}
