#pragma once
// ProfileManager: the owner of the player's profile. Its constructor publishes it as the process-
// wide manager and its destructor clears that.
#include <cstdint>
#include <memory>

#include "Listeners/ListenerList.h"
#include "Profile/LocalSettings.h"
#include "Profile/PlayerProfile.h"
#include "Profile/SaveSummary.h"
#include "core/KivString.h"

class RecordDB;
class ProfileAccess;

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

  // Saves the profile into its record database (the reason says what caused the save); with the
  // cloud flag and more than 10 MiB of free disk it is also uploaded (the registered
  // ProfileCloudSaver, forced, with the reason).
  void SaveProgress(bool cloud, const kiv::String& reason);
  // The profile's record database, which SaveProgress writes.
  RecordDB& ProfileRecords() { return *profileRecords_; }
  std::int32_t savesDone = 0;

  // Cloud saves: the running profile's summary, and the interface the cloud auto-save works the
  // profile through (handed to it by Load, taken back by the destructor).
  SaveSummary GetSaveSummary();
  ProfileAccess& GetProfileAccess() { return *access_; }
  // The free disk a progress save needs before it goes to the cloud.
  static constexpr std::uint64_t kCloudMinFreeDisk = 0xa00000;

 private:
  class CloudAccess;
  static std::unique_ptr<ProfileAccess> NewCloudAccess(ProfileManager& owner);
  // Gives the registered cloud saver the interface, the kept next upload date and a pending cloud
  // save of the local settings; the destructor takes the interface back.
  void HandCloudAccessOver();
  void ForgetCloudAccess();
  // Writes the summary records (SaveSummary) beside the profile's parts.
  void WriteSummaryRecords(RecordDB& records);
  std::unique_ptr<ProfileAccess> access_;

  std::shared_ptr<PlayerProfile> profile_ = std::make_shared<PlayerProfile>();
  std::unique_ptr<LocalSettings> localSettings_ = std::make_unique<LocalSettings>();
  ListenerList<ProfileListener> listeners_;
  AchievementListenerList achievementListeners_;
  std::shared_ptr<RecordDB> profileRecords_;
};
