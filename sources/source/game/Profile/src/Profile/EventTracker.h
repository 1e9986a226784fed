#pragma once
// EventTracker: the base of the game's event trackers. Each tracker belongs to one tracking event
// id, listens to the tracking hub's signals it needs, keeps its event's state between them, and
// emits a finished parameter set on sigEvent, which the game tracking manager's subscription of
// that id forwards.
#include "Profile/TrackingParams.h"
#include "core/Signal.h"

class EventTracker {
 public:
  EventTracker() = default;
  EventTracker(const EventTracker&) = delete;
  EventTracker& operator=(const EventTracker&) = delete;
  virtual ~EventTracker();

  kiv::Signal<const TrackingParams&> sigEvent;

 protected:
  // Fires sigEvent: every subscriber sees the same set, in connection order.
  void Emit(const TrackingParams& params) { sigEvent.Emit(params); }
  // The tracker's handlers on the hub's signals; dropped with the tracker.
  kiv::ScopedConnectionList connections_;
};
