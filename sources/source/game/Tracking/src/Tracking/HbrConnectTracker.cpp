/*
 * A one-shot flag links two hub signals: the first sets it, and the second clears it and may emit.
 */
#include "Tracking/HbrConnectTracker.h"

#include <utility>

#include "Profile/TrackingMgr.h"

HbrConnectTracker::HbrConnectTracker(TrackingMgr& hub, std::function<bool()> internet)
    : internet_(std::move(internet)) {
  connections_ += hub.sigOnlineInitialized.Connect(
      [this](std::int32_t first, std::int32_t second) { OnOnlineInitialized(first, second); });
  connections_ +=
      hub.sigOnlineConnectDone.Connect([this](bool success, std::int32_t code) { OnOnlineConnectDone(success, code); });
}

void HbrConnectTracker::OnOnlineInitialized(std::int32_t /*first*/, std::int32_t /*second*/) { armed_ = true; }

void HbrConnectTracker::OnOnlineConnectDone(bool /*success*/, std::int32_t /*code*/) {
  if (!armed_) return;
  // Cleared before the connectivity check, so a report that arrives offline uses up the attempt,
  // and a later one sends nothing until the flag is set again.
  armed_ = false;
  if (!internet_ || !internet_()) return;
  TrackingParams params;
  params.SetInt("interaction_result", kInteractionResult);
  Emit(params);
}
