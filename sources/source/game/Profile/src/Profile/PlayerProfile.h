#pragma once
// PlayerProfile: the player's save game as the rest of the game reads it.
class PlayerProfile {
 public:
  // The player accepted the privacy notice (set by the privacy pop-up's accept button).
  bool privacyAccepted = false;
};
