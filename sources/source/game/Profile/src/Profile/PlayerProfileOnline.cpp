// The player profile's online side: the verdict of the install verification the standard profile
// carries.
#include "Profile/PlayerProfile.h"

void PlayerProfile::OnInstallVerified(const Json::Value& profile) {
  if (!profile.isObject()) return;
  const Json::Value& status = profile["install_verified_status"];
  if (!status.isObject()) return;
  const Json::Value& result = status["result"];
  if (!result.isIntegral()) return;
  installVerified = result.isInt64() ? result.asInt64() > 0 : result.asUInt64() > 0;
}
