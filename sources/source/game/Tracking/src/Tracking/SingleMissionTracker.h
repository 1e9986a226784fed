#pragma once
// SingleMissionTracker: event 51906 ("Single Mission Played"), once per played mission: the
// character and buddies taken along, the boosters equipped and how many of them were used, the
// boosters picked up beyond them, the revives and time resets bought, the result, the stars and
// soft currency earned and the play time. The play time is the play timer "single_mission_ts",
// which runs only while the gameplay screen is on top and the game is not paused, and is sent in
// whole seconds, cut.
//
// While the application is in the background a copy of the event, as a quit of the mission, is
// parked under the storage key "single_mission": a mission cut short by the end of the process is
// reported once at the next start; the return to the foreground drops the copy.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Profile/EventTracker.h"

class TrackingMgr;

class SingleMissionTracker final : public EventTracker {
 public:
  static constexpr std::int32_t kEventId = 51906;
  static constexpr char kStorageKey[] = "single_mission";
  static constexpr char kTimerName[] = "single_mission_ts";
  static constexpr char kBasicControlsChapter[] = "Basic_Controls_Save";
  static constexpr std::int32_t kResultCompleted = 111513;
  static constexpr std::int32_t kResultFailed = 111514;
  static constexpr std::int32_t kResultQuit = 111515;
  static constexpr std::int32_t kParamQuit = 111516;
  static constexpr std::int32_t kParamRestart = 111520;
  static constexpr std::int32_t kParamBackground = 111518;
  static constexpr std::int32_t kEmptyBooster = 8;
  static constexpr std::size_t kBoosterSlots = 3;
  static constexpr std::int32_t kScreenGameplay = 6;

  struct EquippedBooster {
    std::int32_t type = kEmptyBooster;
    std::int32_t count = 0;
  };

  explicit SingleMissionTracker(TrackingMgr& hub);

  void OnGameplayStart();
  void OnMissionResult(bool completed, std::int32_t softCurrency, std::int32_t stars);
  void OnMissionSucceeded();
  void OnMissionQuit();
  void OnMissionRestart();
  void OnPauseMenuOpen();
  void OnPauseMenuResume();
  void OnPause();
  void OnResume();
  void OnManagersReady();
  // Kind 0 revive, 1 time reset, 2 both.
  void OnReviveBought(std::int32_t kind, std::int32_t cost);
  void OnBoosterPicked(std::int32_t type);
  // A leave with no screen entered is logged and ignored.
  void OnScreenEnter(std::int32_t screen);
  void OnScreenLeave(std::int32_t screen);
  void Send();

  // The set Send emits, from the tracker's values.
  TrackingParams BuildParams() const;

  bool Active() const { return active_; }
  bool Completed() const { return completed_; }
  const std::vector<EquippedBooster>& Equipped() const { return equipped_; }

 private:
  void Measure();
  void EndTracked(std::int32_t resultParam);

  std::int32_t starsEarned_ = 0;
  std::map<std::int32_t, std::int32_t> continueCounts_;
  std::int32_t levelIndex_ = 0;
  std::int32_t softCurrencyEarned_ = 0;
  std::int32_t result_ = 0;
  std::int32_t resultParam_ = 0;
  std::int32_t timeSpent_ = 0;
  std::int32_t firstBuddy_ = 0;
  std::int32_t secondBuddy_ = 0;
  std::int32_t characterType_ = 0;
  bool active_ = false;
  bool completed_ = false;
  std::map<std::int32_t, std::int32_t> boosterCounts_;
  std::vector<EquippedBooster> equipped_;
  std::deque<std::int32_t> stack_;
};
