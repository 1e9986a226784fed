#pragma once
// ProfileManager: the owner of the player's profile. Its constructor publishes it as the process-
// wide manager and its destructor clears that.
#include <memory>

#include "Profile/PlayerProfile.h"

class ProfileManager {
 public:
  ProfileManager();
  ~ProfileManager();
  ProfileManager(const ProfileManager&) = delete;
  ProfileManager& operator=(const ProfileManager&) = delete;
  // The manager while it lives; null otherwise.
  static ProfileManager* Instance();

  // The current profile (one exists for the manager's whole life).
  PlayerProfile* GetProfile() { return profile_.get(); }

  // Set by every game mode's destruction, cleared by the base game mode's start.
  bool gameModeFlag = false;

 private:
  std::shared_ptr<PlayerProfile> profile_ = std::make_shared<PlayerProfile>();
};
