// The profile manager's side of the cloud saves: the summary of a save, the profile's record-level
// load and save for the cloud auto-save, and the hand-over of its interface.
#include <algorithm>
#include <cstdlib>

#include "Profile/CurrencyManager.h"
#include "Profile/MissionManager.h"
#include "Profile/ProfileAccess.h"
#include "Profile/ProfileManager.h"
#include "Profile/ProfileMarker.h"
#include "Profile/ProfileRecordIO.h"
#include "mirel/RecordDB.h"

namespace pr = profile_records;

namespace {
ProfileCloudSaver* g_saver = nullptr;
}  // namespace

ProfileCloudSaver* ProfileCloudSaver::Instance() { return g_saver; }
void ProfileCloudSaver::Register(ProfileCloudSaver* saver) { g_saver = saver; }
void ProfileCloudSaver::Unregister(ProfileCloudSaver* saver) {
  if (g_saver == saver) g_saver = nullptr;
}

SaveSummary::Counter& SaveSummary::CharacterCounter() {
  static Counter counter;
  return counter;
}

SaveSummary::Counter& SaveSummary::BuddyCounter() {
  static Counter counter;
  return counter;
}

SaveSummary SaveSummary::FromRecord(const RecordDB& record) {
  SaveSummary summary;
  summary.playTime = pr::Int64(record, kPlayTimeKey, 0);
  summary.lastSaveDate = pr::Exists(record, kLastSaveDateKey) ? pr::Int64(record, kLastSaveDateKey, 0)
                                                              : pr::Int64(record, kLastPlayedDateKey, 0);
  summary.rings = CurrencyManager::ReadSavedSoftCurrency(record);
  summary.version = pr::Int32(record, kVersionKey, 0);
  summary.stars = MissionManager::CountSavedStars(record);
  if (const Counter& count = CharacterCounter()) summary.characters = count(record);
  if (const Counter& count = BuddyCounter()) summary.buddies = count(record);
  return summary;
}

void ProfileManager::WriteSummaryRecords(RecordDB& records) { ProfileMarker::Write(records); }

bool ProfileManager::LoadFromRecord(RecordDB& record) {
  // A record without the marker is no profile of ours (or an empty download); a newer one is not
  // read at all.
  if (!ProfileMarker::Check(record)) return false;
  if (!profile_->Load(record)) return false;
  profile_->changed = true;
  localSettings_->Reset();
  SaveProgress(true, kiv::String("RemoteSaveLoad"));
  return true;
}

void ProfileManager::SaveToRecord(RecordDB& record) {
  profile_->Save(record);
  WriteSummaryRecords(record);
}

void ProfileManager::HandCloudAccessOver() {
  ProfileCloudSaver* saver = ProfileCloudSaver::Instance();
  if (!saver) return;
  saver->SetProfileAccess(this);
  saver->SetNextUploadDate(profile_->cloudSaveDate);
  if (localSettings_->hasPendingCloudSave) {
    saver->RequestUpload(kiv::String(localSettings_->pendingCloudSaveReason.c_str()));
  }
}

SaveSummary ProfileManager::GetSaveSummary() {
  // Packing the profile stamps a save date; the summary gives the last real save's.
  const std::int64_t saved = profile_->saveDate;
  RecordDB record;
  SaveToRecord(record);
  profile_->saveDate = saved;
  SaveSummary summary = SaveSummary::FromRecord(record);
  summary.lastSaveDate = saved;
  summary.version = 200;
  return summary;
}
