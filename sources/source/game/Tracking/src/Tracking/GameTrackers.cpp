/*
 * Builds the list of event ids paired with factories and hands it to TrackingMgr in one call.
 * Trackers are not created here; each factory makes one when it is run with a hub.
 */
#include "Tracking/GameTrackers.h"

#include <memory>
#include <utility>
#include <vector>

#include "Profile/TrackingMgr.h"
#include "Tracking/ConsentActionTracker.h"
#include "Tracking/CurrencySpentTracker.h"
#include "Tracking/HbrConnectTracker.h"
#include "Tracking/IncomeTracker.h"
#include "Tracking/InventoryStatusTracker.h"
#include "Tracking/LoadingTimeTracker.h"
#include "Tracking/MessageReceivedTracker.h"
#include "Tracking/SingleMissionTracker.h"
#include "Tracking/TutorialTracker.h"
#include "Tracking/VisitScreenTracker.h"

namespace {
// Fits trackers whose public constructor takes only the hub. The other two get handwritten entries
// below.
template <class Tracker>
TrackingMgr::TrackerMaker MakerOf() {
  return {Tracker::kEventId, [](TrackingMgr& hub) { return std::make_shared<Tracker>(hub); }};
}
}  // namespace

void InstallGameTrackers(std::function<bool()> internet) {
  std::vector<TrackingMgr::TrackerMaker> makers;
  // The maker keeps the callback and copies it into each tracker, so running it again for another
  // hub still works.
  makers.push_back({HbrConnectTracker::kEventId, [internet = std::move(internet)](TrackingMgr& hub) {
                      return std::make_shared<HbrConnectTracker>(hub, internet);
                    }});
  makers.push_back(MakerOf<SingleMissionTracker>());
  makers.push_back(MakerOf<CurrencySpentTracker>());
  makers.push_back(MakerOf<MessageReceivedTracker>());
  makers.push_back(MakerOf<IncomeTracker>());
  makers.push_back(MakerOf<LoadingTimeTracker>());
  makers.push_back(MakerOf<InventoryStatusTracker>());
  makers.push_back(MakerOf<VisitScreenTracker>());
  makers.push_back(MakerOf<TutorialTracker>());
  // Make replaces std::make_shared here because the constructor is private and connecting needs a
  // shared owner.
  makers.push_back({ConsentActionTracker::kEventId, [](TrackingMgr& hub) { return ConsentActionTracker::Make(hub); }});
  TrackingMgr::SetTrackerMakers(std::move(makers));
}
