#pragma once
// ProfileManager: the owner of the player's profile. Its constructor publishes it as the process-
// wide manager and its destructor clears that.
#include <memory>

#include "Listeners/ListenerList.h"
#include "Profile/LocalSettings.h"
#include "Profile/PlayerProfile.h"

class RecordDB;

// The objects that follow the profile (the online manager).
class ProfileListener : public Listener {};
// The objects that follow the profile's achievements (the online manager).
class AchievementListener : public Listener {};
class AchievementListenerList : public ListenerList<AchievementListener> {};

class ProfileManager {
 public:
  // The settings key of the unsupported-device mark.
  static constexpr const char* kDeviceNotSupportedKey = "DeviceNotSupported";

  ProfileManager();
  ~ProfileManager();
  ProfileManager(const ProfileManager&) = delete;
  ProfileManager& operator=(const ProfileManager&) = delete;
  // The manager while it lives; null otherwise.
  static ProfileManager* Instance();

  // The current profile (one exists for the manager's whole life).
  PlayerProfile* GetProfile() { return profile_.get(); }

  // Takes the start's marks from the local settings: a true "DeviceNotSupported" marks the profile
  // and is removed (a mark of another type is left alone).
  void Load(RecordDB& settings);

  ListenerList<ProfileListener>& Listeners() { return listeners_; }
  AchievementListenerList& AchievementListeners() { return achievementListeners_; }

  // Set by every game mode's destruction, cleared by the base game mode's start.
  bool gameModeFlag = false;

  // The device-local settings (one exists for the manager's whole life).
  LocalSettings* GetLocalSettings() { return localSettings_.get(); }

 private:
  std::shared_ptr<PlayerProfile> profile_ = std::make_shared<PlayerProfile>();
  std::unique_ptr<LocalSettings> localSettings_ = std::make_unique<LocalSettings>();
  ListenerList<ProfileListener> listeners_;
  AchievementListenerList achievementListeners_;
};
