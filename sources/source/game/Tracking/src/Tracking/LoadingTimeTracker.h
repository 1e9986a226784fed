#pragma once
// LoadingTimeTracker: event 51903 ("Loading Time"): how long the launch took until the main menu
// (or the privacy pop-up closed), the language selection not counted, and how long a level's
// loading took until its run started. The time is the play timer "loading_time_spent", advanced by
// the game's frame clock, sent in whole seconds rounded half up.
#include <cstdint>

#include "Profile/EventTracker.h"

class TrackingMgr;

class LoadingTimeTracker final : public EventTracker {
 public:
  static constexpr std::int32_t kEventId = 51903;
  static constexpr char kTimerName[] = "loading_time_spent";
  static constexpr std::int32_t kActionFirstLaunch = 108490;
  static constexpr std::int32_t kActionLaunch = 108491;
  static constexpr std::int32_t kActionLevel = 108492;

  explicit LoadingTimeTracker(TrackingMgr& hub);

  void OnLaunch(std::int64_t time, bool firstLaunch);
  void OnScreenEnter(std::int32_t screen);
  void OnScreenLeave(std::int32_t screen);
  void OnLoading(bool loading);
  void OnGameplayStart();

  // Seconds rounded half up to a whole number.
  static std::int32_t RoundSeconds(double seconds);

 private:
  void Send();

  bool active_ = false;
  bool missionStarted_ = false;
  std::int32_t action_ = 0;
};
