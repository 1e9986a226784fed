#include "Tracking/GameTrackers.h"

#include <memory>
#include <utility>
#include <vector>

#include "Profile/TrackingMgr.h"
#include "Tracking/HbrConnectTracker.h"
#include "Tracking/MessageReceivedTracker.h"

void InstallGameTrackers(std::function<bool()> internet) {
  std::vector<TrackingMgr::TrackerMaker> makers;
  makers.push_back({HbrConnectTracker::kEventId, [internet = std::move(internet)](TrackingMgr& hub) {
                      return std::make_shared<HbrConnectTracker>(hub, internet);
                    }});
  makers.push_back({MessageReceivedTracker::kEventId,
                    [](TrackingMgr& hub) { return std::make_shared<MessageReceivedTracker>(hub); }});
  TrackingMgr::SetTrackerMakers(std::move(makers));
}
