#include "Profile/ProfileRoles.h"

#include "Profile/ProfileClock.h"
#include "core/Log.h"

bool NullProfileTutorial::Absent() const {
  // The tutorial hands itself in after the profile has loaded (ProfileManager::SetTutorial), so the
  // first saves of every start meet this object: a note, not a warning.
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogInfo, "no tutorial service: saving during lessons off");
  return false;
}

bool NullServerClock::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no server clock service: server time off");
  return false;
}

std::int64_t NullServerClock::Now() const {
  Absent();
  return ProfileClock::NowSeconds();
}

std::int32_t NullProfileAchievementHost::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no achievement service: notifications and owned counts off");
  return 0;
}
