/*
 * Joins the identity constants into the client id, with the version read from a function-local
 * static.
 */
#include "Game/GameIdentity.h"

#include <sstream>

const std::string& GetGameVersion() {
  static const std::string version = kGameVersion;
  return version;
}

std::string BuildClientId() {
  std::ostringstream id;
  // The present constants give 2817:61523:1.0.10:ios:appstore.
  id << kNumericProductCode << ':' << kNumericGameCode << ':' << GetGameVersion() << ':' << kPlatformName << ':'
     << kStoreType;
  return id.str();
}
