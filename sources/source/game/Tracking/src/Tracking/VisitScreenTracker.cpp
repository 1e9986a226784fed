/*
 * Turns the hub's screen enter and leave signals into visit events. Both handlers change the stack
 * first and then pass raw screen numbers to Send, which maps them to tracking ids and filters
 * them. A leave pops whatever is on top; its argument reaches only the log line.
 */
#include "Tracking/VisitScreenTracker.h"

#include "Profile/TrackingIds.h"
#include "Profile/TrackingMgr.h"
#include "core/Log.h"

VisitScreenTracker::VisitScreenTracker(TrackingMgr& hub) {
  connections_ += hub.sigScreenEnter.Connect([this](std::int32_t screen) { OnScreenEnter(screen); });
  connections_ += hub.sigScreenLeave.Connect([this](std::int32_t screen) { OnScreenLeave(screen); });
}

void VisitScreenTracker::OnScreenEnter(std::int32_t screen) {
  // OnScreenLeave never pops the bottom entry, so back() is valid before the first enter too.
  const std::int32_t from = stack_.back();
  stack_.push_back(screen);
  Send(screen, from);
}

void VisitScreenTracker::OnScreenLeave(std::int32_t screen) {
  if (stack_.size() <= 1) {
    KIV_LOG(kiv::kLogWarning, "[VisitScreenTracker] screen %d left with no screen entered: ignored", screen);
    return;
  }
  const std::int32_t from = stack_.back();
  stack_.pop_back();
  Send(stack_.back(), from);
}

void VisitScreenTracker::Send(std::int32_t to, std::int32_t from) {
  const std::int32_t toId = TrackingIdOfScreen(to);
  const std::int32_t fromId = TrackingIdOfScreen(from);
  if (toId == 0 || toId == fromId) return;
  if (to != 3 && to != 5 && to != 8) return;
  TrackingParams params;
  params.SetInt("screen_from", fromId);
  params.SetInt("screen_to", toId);
  Emit(params);
}
