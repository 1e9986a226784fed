#include "Profile/ProfileRoles.h"

#include "Profile/ProfileClock.h"
#include "core/Log.h"

bool NullProfileTutorial::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no tutorial service: saving during lessons off");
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
