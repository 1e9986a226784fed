/*
 * One play timer and one action value serve two measurements, the launch and the loading of a
 * level. OnLaunch starts the first, and the screen handlers pause it, resume it and send it while
 * active_ is set. OnLoading starts the second, and OnGameplayStart sends it.
 */
#include "Tracking/LoadingTimeTracker.h"

#include <cmath>

#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/TrackerReads.h"

namespace {
bool PrivacyAccepted() {
  ProfileManager* profiles = ProfileManager::Instance();
  const PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  return profile && profile->privacyAccepted;
}

// Writes through the shared pointer, so a timer kept by the manager is changed in place.
void StartTimer() {
  const std::shared_ptr<PlayTimer> timer = tracking_reads::Timer(LoadingTimeTracker::kTimerName);
  timer->seconds = 0.0;
  timer->paused = false;
}
}  // namespace

LoadingTimeTracker::LoadingTimeTracker(TrackingMgr& hub) {
  tracking_reads::ResetTimer(kTimerName);
  connections_ += hub.sigLaunch.Connect([this](std::int64_t time, bool first) { OnLaunch(time, first); });
  connections_ += hub.sigScreenEnter.Connect([this](std::int32_t screen) { OnScreenEnter(screen); });
  connections_ += hub.sigScreenLeave.Connect([this](std::int32_t screen) { OnScreenLeave(screen); });
  connections_ += hub.sigLoading.Connect([this](bool loading) { OnLoading(loading); });
  connections_ += hub.sigGameplayStart.Connect([this] { OnGameplayStart(); });
}

std::int32_t LoadingTimeTracker::RoundSeconds(double seconds) {
  // For example 2.4 gives 2 and 2.5 gives 3; going through TruncateToInt32 keeps huge values and
  // NaN from an undefined cast.
  return tracking_reads::TruncateToInt32(std::floor(seconds + 0.5));
}

void LoadingTimeTracker::OnLaunch(std::int64_t /*time*/, bool firstLaunch) {
  StartTimer();
  active_ = true;
  action_ = firstLaunch ? kActionFirstLaunch : kActionLaunch;
}

void LoadingTimeTracker::OnScreenEnter(std::int32_t screen) {
  if (screen == 1) {
    // Stopped even when nothing is sent yet: without accepted privacy active_ stays set, and
    // leaving screen 12 later sends the time held here.
    tracking_reads::Timer(kTimerName)->paused = true;
    if (active_ && PrivacyAccepted()) {
      Send();
      active_ = false;
    }
    missionStarted_ = false;
  } else if (screen == 13 && active_) {
    tracking_reads::Timer(kTimerName)->paused = true;
  }
}

void LoadingTimeTracker::OnScreenLeave(std::int32_t screen) {
  if (screen == 12 && active_) {
    Send();
    active_ = false;
  } else if (screen == 13 && active_) {
    tracking_reads::Timer(kTimerName)->paused = false;
  }
}

void LoadingTimeTracker::OnLoading(bool loading) {
  if (!loading) {
    missionStarted_ = false;
    return;
  }
  if (missionStarted_) {
    // Loading after a run has started is not a level load to report; action 0 keeps
    // OnGameplayStart from sending.
    action_ = 0;
  } else {
    StartTimer();
    action_ = kActionLevel;
  }
}

void LoadingTimeTracker::OnGameplayStart() {
  missionStarted_ = true;
  // The launch actions fail this test, so a launch time is sent by the screen handlers alone.
  if (action_ == kActionLevel) Send();
}

void LoadingTimeTracker::Send() {
  TrackingParams params;
  params.SetInt("action_name", action_);
  params.SetInt("time_spent", RoundSeconds(tracking_reads::Timer(kTimerName)->seconds));
  Emit(params);
}
