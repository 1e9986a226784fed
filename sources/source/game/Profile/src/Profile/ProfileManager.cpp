/*
 * Keeps two record files in step with two objects in memory. The watchers registered by the
 * constructor raise a dirty flag on each change notice, and Save, reached through Update or
 * SaveProgress, turns a raised flag into a write of that file. Load has to run first: until it has
 * finished, Save does nothing, so first-start values cannot replace a stored game. Each file has
 * its own flag and its own time of last failure, so trouble with one does not hold up the other.
 */
#include "Profile/ProfileManager.h"

#include <cstdio>
#include <string>

#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MissionManager.h"
#include "Profile/ProfileClock.h"
#include "Profile/ProfileMarker.h"
#include "Profile/ProfileRecordIO.h"
#include "Profile/ProfileStorage.h"
#include "core/Log.h"
#include "ios/PlatformQueries.h"
#include "mirel/RecordDB.h"
#include "mirel/RecordStorage.h"
#include "stream/AtomicFile.h"
#include "stream/StreamUtil.h"

namespace {
ProfileManager* g_profiles = nullptr;

// The "localprofile" version this game reads; a newer one is kept aside like a newer profile.
constexpr std::int32_t kLocalVersion = LocalSettings::kVersion;
}  // namespace

// The members are initialised in the order the class declares them, null objects first and then
// clock_, so the profile is built with a usable clock even when none is handed in.
ProfileManager::ProfileManager(ProfileTutorial* tutorial, ServerClock* clock)
    : tutorial_(tutorial ? tutorial : &nullTutorial_),
      clock_(clock ? clock : &nullClock_),
      profile_(std::make_shared<PlayerProfile>(clock_)),
      profileRecords_(std::make_shared<RecordDB>()) {
  g_profiles = this;
  profile_->ChangeListeners().Add(&profileWatcher_);
  localSettings_->Add(&localWatcher_);
  localSettings_->SetServerClock(clock_);
}

// The cloud saver and both listener lists hold pointers into this object, so they are cleared
// before it goes. The instance pointer is cleared only if it is still ours, because a manager made
// later may already have replaced it.
ProfileManager::~ProfileManager() {
  if (ProfileCloudSaver* saver = ProfileCloudSaver::Instance()) saver->SetProfileAccess(nullptr);
  profile_->ChangeListeners().Remove(&profileWatcher_);
  localSettings_->Remove(&localWatcher_);
  if (g_profiles == this) g_profiles = nullptr;
}

ProfileManager* ProfileManager::Instance() { return g_profiles; }

void ProfileManager::SetTutorial(ProfileTutorial* tutorial) { tutorial_ = tutorial ? tutorial : &nullTutorial_; }

void ProfileManager::SetServerClock(ServerClock* clock) {
  clock_ = clock ? clock : &nullClock_;
  profile_->SetServerClock(clock_);
  localSettings_->SetServerClock(clock_);
}

// Tries the suffixes 1 to 999 and takes the first that names neither a file nor a folder, so an
// earlier kept copy is not overwritten. On a plain first start there is no file, and it returns
// without a word. A failed rename ends the search at once, since another number would not help.
void ProfileManager::KeepAside(RecordDB& db, const char* why) {
  const std::string path = kiv::stream::NormalizePath(db.GetFullPath()).CStr();
  if (!kiv::stream::IsFile(kiv::String(path.c_str()))) return;
  for (int n = 1; n < 1000; ++n) {
    const std::string kept = path + ".kept." + std::to_string(n);
    if (kiv::stream::IsFile(kiv::String(kept.c_str())) || kiv::stream::IsDirectory(kiv::String(kept.c_str()))) continue;
    if (std::rename(path.c_str(), kept.c_str()) != 0) break;
    kiv::stream::NarrowToOwner(kept);
    kiv::stream::SyncFolderOf(kept);
    KIV_LOG(kiv::kLogWarning, "[Profile] '%s' %s; it is kept as '%s' and the game starts afresh", path.c_str(), why,
            kept.c_str());
    return;
  }
  KIV_LOG(kiv::kLogError, "[Profile] '%s' %s and cannot be kept aside; it will be overwritten", path.c_str(), why);
}

void ProfileManager::Load(RecordDB* settings) {
  loading_ = true;
  RecordDB profileDb;
  ProfileStorage::Configure(profileDb, kiv::String(kProfileName), ProfileStorage::kProfileCopies);
  if (!ProfileStorage::Read(profileDb, false)) {
    KeepAside(profileDb, "does not load as this device's profile");
  } else if (PlayerProfile::StoredVersion(profileDb) > PlayerProfile::kVersion) {
    KeepAside(profileDb, "holds a profile newer than this game reads");
    // The tree still holds the newer records; emptied, it makes the load below give first-start
    // values.
    profileDb.Clear();
  }
  RecordDB localDb;
  ProfileStorage::Configure(localDb, kiv::String(kLocalName), ProfileStorage::kProfileCopies);
  if (!ProfileStorage::Read(localDb, false)) {
    KeepAside(localDb, "does not load as this device's settings");
  } else if (static_cast<std::uint32_t>(profile_records::Int32(localDb, "Version", 0)) >
             static_cast<std::uint32_t>(kLocalVersion)) {
    KeepAside(localDb, "holds settings newer than this game reads");
    localDb.Clear();
  }

  profile_->Load(profileDb);
  localSettings_->Load(localDb);
  // Must follow both loads: it passes on the cloud-save date from the profile and the pending
  // upload from the local settings.
  HandCloudAccessOver();
  LogLoaded();

  if (settings) {
    const kiv::String key(kDeviceNotSupportedKey);
    const RecordDB::Record& mark = settings->Find(key);
    if (mark.type == RecordDB::kBool && mark.AsBool()) {
      // Only state 0 moves to 1, so a pop-up that has already got further is not made due again.
      // The mark is removed either way.
      if (localSettings_->unsupportedDevicePopupState == 0) localSettings_->unsupportedDevicePopupState = 1;
      settings->Remove(key);
    }
  }
  loading_ = false;
  loaded_ = true;
}

void ProfileManager::LogLoaded() {
  // What the player's progress was read as: a restart that lost it shows here.
  std::string chapters;
  for (const kiv::String& chapter : profile_->CompletedTutorialChapters()) {
    if (!chapters.empty()) chapters += ", ";
    chapters += chapter.CStr();
  }
  const MissionManager* missions = MissionManager::Instance();
  KIV_LOG(kiv::kLogInfo, "[ProfileManager] loaded: %d stars, %d soft currency, completed chapters: [%s]",
          missions ? missions->GetTotalStars() : 0, profile_->Currencies().GetAmount(CurrencyManager::kSoftCurrency),
          chapters.c_str());
}

bool ProfileManager::IsProgressOnHold() const {
  for (const char* key : {"SaveCharacterLevelUp", "SaveTeamProfileBoosterUse", "SaveTeamProfileBuddyUse"}) {
    if (tutorial_->IsCurrentChapter(kiv::String(key))) return true;
  }
  return false;
}

// INT64_MIN means that no failure is outstanding. It is tested first because subtracting it from
// the current time would overflow. A write that failed at 5000 ms may be tried again from 6000 ms
// on.
bool ProfileManager::MayTry(std::int64_t failedAt) const {
  return failedAt == INT64_MIN || ProfileClock::NowMs() - failedAt >= kRetryMs;
}

// Builds a new tree on each call, so records of an earlier save cannot linger and a reference
// taken from ProfileRecords() before the call is no longer valid. Before or during the load the
// tree is built but not written, and the result is false.
bool ProfileManager::WriteProfile() {
  profileRecords_ = std::make_shared<RecordDB>();
  RecordDB& db = *profileRecords_;
  ProfileStorage::Configure(db, kiv::String(kProfileName), ProfileStorage::kProfileCopies);
  profile_->Save(db);
  // Adds the marker that LoadFromRecord demands; a tree without it would be refused as a foreign
  // one.
  WriteSummaryRecords(db);
  if (!loaded_ || loading_) return false;
  return ProfileStorage::Write(db);
}

bool ProfileManager::WriteLocal() {
  RecordDB db;
  ProfileStorage::Configure(db, kiv::String(kLocalName), ProfileStorage::kProfileCopies);
  localSettings_->Save(db);
  return ProfileStorage::Write(db);
}

// A flag and its failure time are cleared together after a successful write. After a failed one
// the flag stays up and the time is noted, so the Update calls that follow repeat the write once
// MayTry allows it.
void ProfileManager::Save() {
  // Before the load and during it there is nothing of ours to write over; during a held tutorial
  // chapter the flags wait for its end.
  if (!loaded_ || loading_ || IsProgressOnHold()) return;
  if (profileDirty_ && MayTry(profileFailedAt_)) {
    if (WriteProfile()) {
      profileDirty_ = false;
      profileFailedAt_ = INT64_MIN;
    } else {
      profileFailedAt_ = ProfileClock::NowMs();
    }
  }
  if (localDirty_ && MayTry(localFailedAt_)) {
    if (WriteLocal()) {
      localDirty_ = false;
      localFailedAt_ = INT64_MIN;
    } else {
      localFailedAt_ = ProfileClock::NowMs();
    }
  }
}

void ProfileManager::Update() {
  profile_->energy.Update();
  Save();
}

// Both flags are raised before anything can return, so a save asked for during a held chapter is
// made up for by a later Update. A file whose last write failed less than kRetryMs ago is not
// written by this call either; it stays dirty.
void ProfileManager::SaveProgress(bool upload, const kiv::String& reason) {
  ++savesDone;
  profileDirty_ = true;
  localDirty_ = true;
  // Before the load the tree is still built, for the cloud's view of the running profile.
  if (!loaded_) WriteProfile();
  Save();
  if (IsProgressOnHold()) return;
  if (!upload || ios::GetFreeDiskSpace() <= kCloudMinFreeDisk) return;
  if (ProfileCloudSaver* saver = ProfileCloudSaver::Instance()) saver->Upload(reason, true);
}

// The flags go down first, so that a change still waiting is not written over the emptied files by
// the next Update. The objects in memory are left alone; clearing them is the task of
// ResetProgress, and any later change notice makes its file dirty again.
void ProfileManager::WipeStoredRecords(bool resetCloud) {
  profileDirty_ = false;
  RecordDB profileDb;
  ProfileStorage::Configure(profileDb, kiv::String(kProfileName), ProfileStorage::kProfileCopies);
  ProfileStorage::Write(profileDb);
  localDirty_ = false;
  RecordDB localDb;
  ProfileStorage::Configure(localDb, kiv::String(kLocalName), ProfileStorage::kProfileCopies);
  ProfileStorage::Write(localDb);
  if (resetCloud && ios::GetFreeDiskSpace() > kCloudMinFreeDisk) {
    if (ProfileCloudSaver* saver = ProfileCloudSaver::Instance()) saver->DeleteCloudSaves();
  }
}

// Works on the objects in memory and writes no file itself. The tracking signal comes last, so its
// receivers find the progress already reset.
void ProfileManager::ResetProgress() {
  profile_->Reset();
  localSettings_->Reset();
  tutorial_->InitChapters();
  profile_->missionDialogShown.clear();
  profile_->pendingDialog = kiv::String();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigProgressReset.Emit();
}

void ProfileManager::UpdatePlayTime() {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigPlayTimeUpdate.Emit();
}

void ProfileManager::SetCloudSaveDate(std::int64_t seconds) {
  profile_->cloudSaveDate = seconds;
  profile_->NotifyListeners();
}

// Our watcher only raises the local dirty flag on each notice, so the two notices still lead to a
// single write.
void ProfileManager::SetPendingCloudSave(bool pending, const kiv::String& reason) {
  localSettings_->hasPendingCloudSave = pending;
  localSettings_->NotifyListeners();
  localSettings_->pendingCloudSaveReason = std::string(reason.View());
  localSettings_->NotifyListeners();
}
