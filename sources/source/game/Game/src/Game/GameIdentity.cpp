#include "Game/GameIdentity.h"

const std::string& GetGameVersion() {
  static const std::string version = kGameVersion;
  return version;
}
