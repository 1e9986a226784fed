#pragma once
// HbrConnectTracker: event 106282 ("Connect to Hbr services"). The online start-up attempt arms it;
// the next report that the profile-fetching start-up task is done disarms it and, when the game has
// an internet connection, emits {"interaction_result": 121025}. Neither handler reads the outcome,
// so at most one event follows each attempt.
#include <cstdint>
#include <functional>

#include "Profile/EventTracker.h"

class TrackingMgr;

class HbrConnectTracker final : public EventTracker {
 public:
  static constexpr std::int32_t kEventId = 106282;
  static constexpr std::int32_t kInteractionResult = 121025;

  // internet: the game's connectivity flag; unset reads as no connection.
  HbrConnectTracker(TrackingMgr& hub, std::function<bool()> internet);

  void OnOnlineInitialized(std::int32_t first, std::int32_t second);
  void OnOnlineConnectDone(bool success, std::int32_t code);
  bool Armed() const { return armed_; }

 private:
  std::function<bool()> internet_;
  bool armed_ = false;
};
