#include "GameStates/IncentivePopUps.h"

#include <ctime>
#include <utility>

#include "GameStates/GS_TopBar.h"
#include "Profile/LocalSettings.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileClock.h"
#include "Profile/ProfileManager.h"
#include "Profile/StoreManager.h"

namespace {

IncentivePopUps::Source& LocalSource() {
  static IncentivePopUps::Source source;
  return source;
}

// The local date and time of a UTC instant, read back as if it were UTC.
std::int64_t ToLocalSeconds(std::int64_t utc) {
  const std::time_t t = static_cast<std::time_t>(utc);
  std::tm local{};
  if (!localtime_r(&t, &local)) return utc;
  return static_cast<std::int64_t>(timegm(&local));
}

// The kind's condition on the profile.
bool ConditionHolds(std::int32_t kind, const PlayerProfile& profile) {
  if (kind != 0) return false;
  if (profile.purchasedCurrencyOnce) return false;
  // Not while the store is busy with a purchase (its states 2 and 4 on); no store counts as idle.
  const StoreManager* store = StoreManager::Instance();
  const std::int32_t storeState = store ? store->purchaseState : 0;
  if (storeState != 0 && storeState != 1 && storeState != 3) return false;
  return !GS_TopBar::Services().IsTutorialChapterRunning();
}

}  // namespace

IncentivePopUps::Source IncentivePopUps::SetLocalClock(Source source) {
  return std::exchange(LocalSource(), std::move(source));
}

std::int64_t IncentivePopUps::LocalNow() {
  if (LocalSource()) return LocalSource()();
  return ToLocalSeconds(ProfileClock::NowSeconds());
}

void IncentivePopUps::TryShowAny() {
  ProfileManager* profiles = ProfileManager::Instance();
  PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  if (!profile) return;
  const auto now = static_cast<std::uint32_t>(LocalNow());
  const auto t0 = static_cast<std::uint32_t>(profile->incentivePopUpShowDates[0].lastShownTime);
  const auto t1 = static_cast<std::uint32_t>(profile->incentivePopUpShowDates[1].lastShownTime);
  const std::uint32_t later = t0 > t1 ? t0 : t1;
  if (now - later < kQuietSeconds) return;
  const std::int32_t last = profile->lastShownIncentivePopUp;
  // A damaged save's kind (neither 0 nor 1) selects no kind of its own: kind 0 is tried alone.
  if (TryShow(last == 0 ? 1 : 0)) return;
  if (last == 0 || last == 1) TryShow(last);
}

bool IncentivePopUps::TryShow(std::int32_t kind) {
  if (kind != 0 && kind != 1) return false;
  ProfileManager* profiles = ProfileManager::Instance();
  PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  LocalSettings* settings = profiles ? profiles->GetLocalSettings() : nullptr;
  if (!profile || !settings) return false;
  if (settings->numLaunches < kMinLaunches) return false;
  const auto now = static_cast<std::uint32_t>(LocalNow());
  PlayerProfile::IncentiveShows& entry = profile->incentivePopUpShowDates[kind];
  const auto last = static_cast<std::uint32_t>(entry.lastShownTime);
  if (now <= last) return false;
  if (!ConditionHolds(kind, *profile)) return false;
  PlayerProfile::IncentiveShows updated = entry;
  // Less than a day: (now - t) >> 7 against 675 is 86400 s to the 128-second step.
  if (((now - last) >> 7) < 675u) {
    if (entry.remainingShows == 0) return false;
    updated.remainingShows -= 1;
  } else {
    updated.remainingShows = 1;
  }
  updated.lastShownTime = static_cast<std::int32_t>(now);
  profile->lastShownIncentivePopUp = kind;
  profile->NotifyListeners();
  entry = updated;
  profile->NotifyListeners();
  return true;
}
