#pragma once
// PlayerProfile: the player's save game as the rest of the game reads it.
#include <cstdint>

class PlayerProfile {
 public:
  // The player accepted the privacy notice (set by the privacy pop-up's accept button).
  bool privacyAccepted = false;
  // The platform found the device unsupported at an earlier start (the settings' mark).
  bool deviceNotSupported = false;
  // The game's starts with this profile; each start's manager initialisation adds one.
  std::int32_t launchCount = 0;
};
