#pragma once
// ProfileManager: the owner of the player's profile. Its constructor publishes it as the process-
// wide manager and its destructor clears that.
#include <cstdint>
#include <memory>

#include "Listeners/ListenerList.h"
#include "Profile/LocalSettings.h"
#include "Profile/PlayerProfile.h"
#include "core/KivString.h"

class RecordDB;

// The objects that follow the profile (the online manager).
class ProfileListener : public Listener {
 public:
  // The profile changed in a way its followers copy.
  virtual void OnProfileChanged() {}
};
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
  // Tells every profile listener that the profile changed.
  void NotifyProfileChanged() {
    listeners_.ForEach([](ProfileListener* listener) { listener->OnProfileChanged(); });
  }
  AchievementListenerList& AchievementListeners() { return achievementListeners_; }

  // Set by every game mode's destruction, cleared by the base game mode's start.
  bool gameModeFlag = false;

  // The device-local settings (one exists for the manager's whole life).
  LocalSettings* GetLocalSettings() { return localSettings_.get(); }

  // Saves the profile into its record database (the description says what caused the save).
  void SaveProgress(const kiv::String& description);
  // The profile's record database, which SaveProgress writes.
  RecordDB& ProfileRecords() { return *profileRecords_; }
  std::int32_t savesDone = 0;

 private:
  std::shared_ptr<PlayerProfile> profile_ = std::make_shared<PlayerProfile>();
  std::unique_ptr<LocalSettings> localSettings_ = std::make_unique<LocalSettings>();
  ListenerList<ProfileListener> listeners_;
  AchievementListenerList achievementListeners_;
  std::shared_ptr<RecordDB> profileRecords_;
};
