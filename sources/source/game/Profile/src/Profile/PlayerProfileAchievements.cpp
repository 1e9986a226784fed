// The profile's achievement operations and store purchases.
#include <algorithm>

#include "Profile/Achievement.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Profile/ProfileRoles.h"

namespace {

// Stands in while no host is set, so AchievementHost always has an object to return and its
// callers need no null check.
NullProfileAchievementHost g_absentHost;
ProfileAchievementHost* g_host = nullptr;

constexpr std::int32_t kDreamTeam = 4;

// The lifetime total of each kind that counts one, or -1.
std::int32_t TotalOfKind(std::int32_t kind) {
  // Kinds 4 to 7 belong to the host and land in the default; GetAchievementProgress tells the two
  // groups apart by the sign of this result.
  switch (kind) {
    case 0:
      return MgrStatistics::kTotalDistance;
    case 1:
      return MgrStatistics::kTotalRingsEarned;
    case 2:
      return MgrStatistics::kTotalEnemies;
    case 3:
      return MgrStatistics::kTotalBosses;
    case 8:
      return MgrStatistics::kTotalPerfects;
    case 9:
      return MgrStatistics::kTotalBonusLevels;
    case 10:
      return MgrStatistics::kTotalStars;
    default:
      return -1;
  }
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give
// -1294967296.
std::int32_t ToInt32(std::uint32_t value) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(value, INT32_MAX));
}

}  // namespace

// The pointer is static and not owned, so one host serves all profiles and has to be replaced or
// set to null before it is destroyed.
void PlayerProfile::SetAchievementHost(ProfileAchievementHost* host) { g_host = host; }

ProfileAchievementHost& PlayerProfile::AchievementHost() { return g_host ? *g_host : g_absentHost; }

void PlayerProfile::OnAchievementProgress(const Achievement& achievement) {
  // Emitted ahead of the duplicate check, so an achievement that is already recorded is still
  // reported.
  if (AppTrackingManager* tracking = AppTrackingManager::Instance())
    tracking->Hub().sigAchievementProgress.Emit(achievement.kind, achievement.level);
  const bool known = std::any_of(achievements.begin(), achievements.end(),
                                 [&](const auto& entry) { return entry.first == achievement.name; });
  if (known) {
    NotifyListeners();
    return;
  }
  if (achievement.kind != kDreamTeam || achievement.level != 0) ShowAchievementNotification(achievement);
  // Nothing to claim without a reward.
  const bool claimed = achievement.reward == 0;
  // The count is taken from the list's size and the unclaimed counter moves only for an entry with
  // a reward, which keeps both in step with the list.
  achievements.emplace_back(achievement.name, claimed);
  completedAchievements = static_cast<std::int32_t>(achievements.size());
  if (!claimed) ++unclaimedAchievements;
  // Runs after the list and both counters are updated, so a listener that reads the profile sees
  // the new completion.
  if (ProfileManager* profiles = ProfileManager::Instance()) {
    profiles->AchievementListeners().ForEach(
        [&](AchievementListener* listener) { listener->OnAchievementCompleted(achievement); });
    profiles->AchievementCountListeners().ForEach(
        [](AchievementCountListener* listener) { listener->OnAchievementCountChanged(); });
  }
  NotifyListeners();
}

void PlayerProfile::ShowAchievementNotification(const Achievement& achievement) {
  AchievementHost().ShowAchievementNotification(achievement);
}

bool PlayerProfile::SetAchievementClaimed(const kiv::String& id, bool claimed) {
  bool found = false;
  for (auto& [name, flag] : achievements) {
    if (name != id) continue;
    flag = claimed;
    found = true;
    break;
  }
  // Counted afresh rather than adjusted by one, so repeating a call cannot make it drift: with
  // flags false, false, true, claiming the first entry gives 1, and claiming it again still gives
  // 1.
  unclaimedAchievements = static_cast<std::int32_t>(
      std::count_if(achievements.begin(), achievements.end(), [](const auto& entry) { return !entry.second; }));
  return found;
}

std::pair<std::int32_t, std::int32_t> PlayerProfile::GetAchievementProgress(const Achievement& achievement) const {
  const std::int32_t target = ToInt32(achievement.counterTarget);
  const std::int32_t total = TotalOfKind(achievement.kind);
  // Without a statistics instance the current value is 0, while the target is still returned.
  if (total >= 0) {
    const MgrStatistics* stats = MgrStatistics::Instance();
    return {stats ? ToInt32(stats->GetTotal(total)) : 0, target};
  }
  // Asked of the host at each call. The current value is not capped, so 12 owned against a target
  // of 10 returns {12, 10}.
  const ProfileAchievementHost& host = AchievementHost();
  switch (achievement.kind) {
    case 4:
      return {host.CountOwnedCharacters(0, 3), target};
    case 5:
      return {host.CountOwnedCharacters(3, 3), target};
    case 6:
      return {host.CountOwnedCharacters(6, 3), target};
    case 7:
      return {host.CountOwnedBuddies(), target};
    default:
      return {0, target};
  }
}

void PlayerProfile::AddIapItemPurchased(const kiv::String& productId) {
  iapItemsPurchased.push_back(productId);
  NotifyListeners();
}
