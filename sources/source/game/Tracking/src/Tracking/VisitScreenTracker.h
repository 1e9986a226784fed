#pragma once
// VisitScreenTracker: event 51909 ("Visit Screen"). It follows the screens entered and left on a
// stack whose bottom entry is 0 (no screen), and reports a move to the team profile (3), the
// confirmation pop-ups (5) or the in-level revive offer of short rings (8), with the tracking ids
// of the screen left and the screen reached. A move between two screens of one tracking id, or to
// a screen without one, is no visit.
#include <cstdint>
#include <deque>

#include "Profile/EventTracker.h"

class TrackingMgr;

class VisitScreenTracker final : public EventTracker {
 public:
  static constexpr std::int32_t kEventId = 51909;

  explicit VisitScreenTracker(TrackingMgr& hub);

  void OnScreenEnter(std::int32_t screen);
  // A leave with only the bottom entry on the stack pairs with no enter: it is logged and ignored.
  void OnScreenLeave(std::int32_t screen);
  const std::deque<std::int32_t>& Stack() const { return stack_; }

 private:
  void Send(std::int32_t to, std::int32_t from);

  std::deque<std::int32_t> stack_{0};
};
