/*
 * Small stateless helpers stand between the trackers and the singleton managers. Each looks its
 * manager up again on every call, so a tracker made early sees the manager as soon as it exists.
 * The name comparison and the number conversion need no manager.
 */
#include "Tracking/TrackerReads.h"

#include <cmath>
#include <limits>

#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"

namespace tracking_reads {

std::int32_t SoftCurrencyBalance() {
  const CurrencyManager* currencies = CurrencyManager::Instance();
  return currencies ? currencies->GetAmount(CurrencyManager::kSoftCurrency) : 0;
}

std::int32_t TotalStars() {
  const MissionManager* missions = MissionManager::Instance();
  return missions ? missions->GetTotalStars() : 0;
}

std::shared_ptr<PlayTimer> Timer(const char* name) {
  const AppTrackingManager* manager = AppTrackingManager::Instance();
  return manager ? manager->GetTimer(name) : std::make_shared<PlayTimer>();
}

void ResetTimer(const char* name) {
  if (AppTrackingManager* manager = AppTrackingManager::Instance()) manager->ResetTimer(name);
}

void StoreParams(const char* key, const TrackingParams& params) {
  if (AppTrackingManager* manager = AppTrackingManager::Instance()) manager->StoreParams(key, params);
}

TrackingParams LoadStoredParams(const char* key) {
  // Stays empty without a manager, which callers treat as nothing parked.
  TrackingParams params;
  if (const AppTrackingManager* manager = AppTrackingManager::Instance()) manager->LoadStoredParams(key, params);
  return params;
}

void RemoveStoredParams(const char* key) {
  if (AppTrackingManager* manager = AppTrackingManager::Instance()) manager->RemoveStoredParams(key);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are mapped, independent of the locale; other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool TutorialChapterCompleted(std::string_view chapter) {
  ProfileManager* profiles = ProfileManager::Instance();
  const PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  // No profile counts as not completed.
  if (!profile) return false;
  return profile->IsTutorialChapterCompleted(kiv::String(chapter));
}

std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  // The range is checked before the cast, since casting a double outside it is undefined. So 3e9
  // gives 2147483647, and -2.7 gives -2.
  if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(truncated);
}

}  // namespace tracking_reads
