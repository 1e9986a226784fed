/*
 * Keeps one process-wide list of tracker makers and runs it in order each time a hub is
 * constructed, filing every tracker made under its event id. A change to the list reaches only
 * hubs built afterwards.
 */
#include "Profile/TrackingMgr.h"

#include <utility>

namespace {
std::vector<TrackingMgr::TrackerMaker>& Makers() {
  static std::vector<TrackingMgr::TrackerMaker> makers;
  return makers;
}
}  // namespace

EventTracker::~EventTracker() = default;

std::vector<TrackingMgr::TrackerMaker> TrackingMgr::SetTrackerMakers(std::vector<TrackerMaker> makers) {
  std::swap(Makers(), makers);
  return makers;
}

TrackingMgr::TrackingMgr() {
  for (const TrackerMaker& maker : Makers()) {
    // The id is checked before the maker runs, so a duplicate never connects handlers.
    if (!maker.make || trackers_.count(maker.eventId) != 0) continue;
    if (std::shared_ptr<EventTracker> tracker = maker.make(*this)) trackers_.emplace(maker.eventId, std::move(tracker));
  }
}

// The trackers go first, so their handlers are disconnected while the signals still exist.
TrackingMgr::~TrackingMgr() { trackers_.clear(); }

std::shared_ptr<EventTracker> TrackingMgr::GetEvent(std::int32_t eventId) const {
  const auto found = trackers_.find(eventId);
  return found == trackers_.end() ? nullptr : found->second;
}
