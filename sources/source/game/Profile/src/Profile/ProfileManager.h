#pragma once
// ProfileManager: the owner of the save game ("profile", PlayerProfile) and of the device-local
// settings ("localprofile", LocalSettings). It loads both files once at start, follows both
// objects' change notifications with one dirty flag per file, and writes a dirty file at its next
// update (in the Game's update-listener pass, so a change is on disk at the end of its frame).
// A flag clears only once its write landed: a write refused for lack of space or failed is tried
// again at most once a second. Nothing is written while Load runs, before it ran, or while a
// tutorial chapter runs whose progress must not be kept yet. A file that exists but does not load
// as our profile is renamed aside ("<name>.kept.<n>") before anything is written over it. Its
// constructor publishes it as the process-wide manager and its destructor clears that. Main thread
// only.
#include <cstdint>
#include <memory>

#include "Listeners/ListenerList.h"
#include "Profile/LocalSettings.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileAccess.h"
#include "Profile/ProfileRoles.h"
#include "Profile/SaveSummary.h"
#include "core/KivString.h"

class RecordDB;
class BoosterInventory;

// The objects that follow the profile (the online manager).
class ProfileListener : public Listener {
 public:
  // The profile changed in a way its followers copy.
  virtual void OnProfileChanged() {}
};
struct Achievement;

// The objects that follow the profile's achievements (the online manager): each achievement the
// profile records as completed, and each change of their count.
class AchievementListener : public Listener {
 public:
  virtual void OnAchievementCompleted(const Achievement&) {}
};
class AchievementListenerList : public ListenerList<AchievementListener> {};
class AchievementCountListener : public Listener {
 public:
  virtual void OnAchievementCountChanged() {}
};

class ProfileManager : public ProfileAccess {
 public:
  // The settings key of the unsupported-device mark.
  static constexpr const char* kDeviceNotSupportedKey = "DeviceNotSupported";
  static constexpr const char* kProfileName = "profile";
  static constexpr const char* kLocalName = "localprofile";
  // The free disk a progress save needs before it goes to the cloud (strictly more).
  static constexpr std::uint64_t kCloudMinFreeDisk = 0xa00000;
  // The least time between two tries of a write that did not land.
  static constexpr std::int64_t kRetryMs = 1000;

  // The tutorial and the server clock are the roles the Game hands in; null: the null objects.
  explicit ProfileManager(ProfileTutorial* tutorial = nullptr, ServerClock* clock = nullptr);
  ~ProfileManager() override;
  ProfileManager(const ProfileManager&) = delete;
  ProfileManager& operator=(const ProfileManager&) = delete;
  // The manager while it lives; null otherwise.
  static ProfileManager* Instance();

  // The roles, when the Game makes them after the manager (null: the null objects again).
  void SetTutorial(ProfileTutorial* tutorial);
  void SetServerClock(ServerClock* clock);
  // The booster manager's equipped boosters, which the local settings keep.
  void SetBoosterInventory(BoosterInventory* inventory) { localSettings_->SetBoosterInventory(inventory); }

  // The current profile and the device-local settings (one of each for the manager's whole life).
  PlayerProfile* GetProfile() { return profile_.get(); }
  LocalSettings* GetLocalSettings() { return localSettings_.get(); }

  // The start's load: reads "profile" and "localprofile" into the objects (a missing, damaged or
  // foreign file, or one newer than this game reads, gives first-start values; one that exists is
  // renamed aside first), hands the cloud auto-save its interface, the cloud-save date and a
  // pending upload, and takes the settings' unsupported-device mark (a true "DeviceNotSupported"
  // makes the pop-up due and is removed). Settings may be null.
  void Load(RecordDB* settings);
  // Writes each dirty file that may be written now.
  void Save();
  // Per frame: the energy refill, then Save.
  void Update();
  // The common call after any change worth keeping: both files are written now; with upload, more
  // than 10 MiB free and a cloud saver, the profile also goes to the cloud (forced, with the
  // reason). During a held tutorial chapter nothing is written or uploaded; the flags stay.
  void SaveProgress(bool upload, const kiv::String& reason);
  // Both files overwritten with empty record databases (the marker only); with resetCloud, more
  // than 10 MiB free and a cloud saver, the cloud saves are deleted too.
  void WipeStoredRecords(bool resetCloud);
  // Every progress-holding object back to its first start.
  void ResetProgress();
  // Brings the profile's play time up to date and tells the tracking hub (sigPlayTimeUpdate: the
  // trackers then report what waited for it, such as a reset gift). A run counts its whole seconds
  // into the profile as they pass (the gameplay state), so no session time is left over to add.
  void UpdatePlayTime();

  // The cloud auto-save's view (ProfileAccess).
  bool LoadFromRecord(RecordDB& record) override;
  void SaveToRecord(RecordDB& record) override;
  void SetCloudSaveDate(std::int64_t seconds) override;
  std::int64_t GetCloudSaveDate() const override { return profile_->cloudSaveDate; }
  void SetPendingCloudSave(bool pending, const kiv::String& reason) override;
  ProfileAccess& GetProfileAccess() { return *this; }

  // The running profile's summary (version 200).
  SaveSummary GetSaveSummary();

  bool IsProfileDirty() const { return profileDirty_; }
  bool IsLocalDirty() const { return localDirty_; }
  // The profile tree of the last save (the marker, the parts' records and the profile's keys).
  RecordDB& ProfileRecords() { return *profileRecords_; }
  // Progress saves asked for (SaveProgress calls).
  std::int32_t savesDone = 0;

  ListenerList<ProfileListener>& Listeners() { return listeners_; }
  // Tells every profile listener that the profile changed.
  void NotifyProfileChanged() {
    listeners_.ForEach([](ProfileListener* listener) { listener->OnProfileChanged(); });
  }
  AchievementListenerList& AchievementListeners() { return achievementListeners_; }
  ListenerList<AchievementCountListener>& AchievementCountListeners() { return achievementCountListeners_; }

  // Set by every game mode's destruction, cleared by the base game mode's start.
  bool gameModeFlag = false;

 private:
  // Logs the stars, the soft balance and the completed tutorial chapters just read.
  void LogLoaded();
  struct ProfileWatcher final : ProfileChangeListener {
    explicit ProfileWatcher(bool& flag) : dirty(flag) {}
    void OnProfileDataChanged() override { dirty = true; }
    bool& dirty;
  };
  struct LocalWatcher final : LocalSettingsListener {
    explicit LocalWatcher(bool& flag) : dirty(flag) {}
    void OnLocalSettingsChanged() override { dirty = true; }
    bool& dirty;
  };
  // A running tutorial chapter whose progress is not kept until it ends: "SaveCharacterLevelUp",
  // "SaveTeamProfileBoosterUse" or "SaveTeamProfileBuddyUse".
  bool IsProgressOnHold() const;
  // One file's write: true when it landed.
  bool WriteProfile();
  bool WriteLocal();
  // Whether a file that failed may be tried again now.
  bool MayTry(std::int64_t failedAt) const;
  // The stored file of the database, when it exists, renamed aside with a warning.
  static void KeepAside(RecordDB& db, const char* why);
  // Writes the interim summary records the cloud conflict reads beside the profile.
  void WriteSummaryRecords(RecordDB& records);
  void HandCloudAccessOver();

  NullProfileTutorial nullTutorial_;
  NullServerClock nullClock_;
  ProfileTutorial* tutorial_ = &nullTutorial_;
  ServerClock* clock_ = &nullClock_;
  std::shared_ptr<PlayerProfile> profile_;
  std::unique_ptr<LocalSettings> localSettings_ = std::make_unique<LocalSettings>();
  bool profileDirty_ = false;
  bool localDirty_ = false;
  ProfileWatcher profileWatcher_{profileDirty_};
  LocalWatcher localWatcher_{localDirty_};
  bool loaded_ = false;
  bool loading_ = false;
  std::int64_t profileFailedAt_ = INT64_MIN;
  std::int64_t localFailedAt_ = INT64_MIN;
  ListenerList<ProfileListener> listeners_;
  AchievementListenerList achievementListeners_;
  ListenerList<AchievementCountListener> achievementCountListeners_;
  std::shared_ptr<RecordDB> profileRecords_;
};
