// The profile manager's side of the cloud saves: progress saves that go to the cloud, the summary of
// the running profile, and the interface the cloud auto-save works the profile through.
#include <cstdlib>
#include <ctime>

#include "Profile/CurrencyManager.h"
#include "Profile/MissionManager.h"
#include "Profile/ProfileAccess.h"
#include "Profile/ProfileManager.h"
#include "Profile/ProfileMarker.h"
#include "ios/PlatformQueries.h"
#include "mirel/RecordDB.h"

namespace {

ProfileCloudSaver* g_saver = nullptr;

std::int32_t ReadInt32(const RecordDB& record, const char* key) {
  const RecordDB::Record& found = record.Find(kiv::String(key));
  return found.type == RecordDB::kInt32 ? found.AsInt32() : 0;
}

std::int64_t ReadInt64(const RecordDB& record, const char* key) {
  const RecordDB::Record& found = record.Find(kiv::String(key));
  return found.type == RecordDB::kInt64 ? found.AsInt64() : 0;
}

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
  summary.lastSaveDate = ReadInt64(record, kLastSaveDateKey);
  summary.playTime = ReadInt32(record, kPlayTimeKey);
  summary.rings = ReadInt64(record, kRingsKey);
  summary.version = ReadInt32(record, kVersionKey);
  const RecordDB::Record& stars = record.Find(kiv::String(kStarsKey));
  if (stars.type == RecordDB::kTree && stars.tree) {
    for (const auto& entry : stars.tree->GetRecords()) {
      if (entry.second.type == RecordDB::kInt32) summary.stars += entry.second.AsInt32();
    }
  }
  if (const Counter& count = CharacterCounter()) summary.characters = count(record);
  if (const Counter& count = BuddyCounter()) summary.buddies = count(record);
  return summary;
}

class ProfileManager::CloudAccess final : public ProfileAccess {
 public:
  explicit CloudAccess(ProfileManager& owner) : owner_(owner) {}

  bool LoadProfileRecord(RecordDB& record) override {
    // A record without the marker is no profile of ours (or an empty download).
    if (!ProfileMarker::Check(record)) return false;
    PlayerProfile& profile = *owner_.profile_;
    profile.Load(record);
    profile.totalPlayTime = static_cast<std::uint32_t>(ReadInt32(record, SaveSummary::kPlayTimeKey));
    if (MissionManager* missions = MissionManager::Instance()) {
      missions->ClearMissionStars();
      const RecordDB::Record& stars = record.Find(kiv::String(SaveSummary::kStarsKey));
      if (stars.type == RecordDB::kTree && stars.tree) {
        for (const auto& entry : stars.tree->GetRecords()) {
          if (entry.second.type != RecordDB::kInt32) continue;
          missions->SetMissionStars(std::atoi(entry.first.CStr()), entry.second.AsInt32());
        }
      }
    }
    if (CurrencyManager* currency = CurrencyManager::Instance()) {
      // The balance becomes the stored one.
      const std::int64_t target = ReadInt64(record, SaveSummary::kRingsKey);
      const std::int64_t now = currency->GetBalance(CurrencyManager::kSoftCurrency);
      if (target > now) currency->Earn(CurrencyManager::kSoftCurrency, static_cast<std::int32_t>(target - now), 0);
      if (target < now)
        currency->Spend(CurrencyManager::kSoftCurrency, static_cast<std::int32_t>(now - target), 0, true);
    }
    profile.changed = true;
    LocalSettings& settings = *owner_.localSettings_;
    settings.hasPendingCloudSave = false;
    settings.pendingCloudSaveReason.clear();
    owner_.SaveProgress(true, kiv::String("RemoteSaveLoad"));
    return true;
  }

  void SaveProfileRecord(RecordDB& record) override {
    owner_.profile_->Save(record);
    owner_.WriteSummaryRecords(record);
  }

  void KeepNextCloudUploadDate(std::int64_t seconds) override {
    owner_.localSettings_->nextCloudUploadDate = seconds;
    owner_.localSettings_->Commit();
  }

  std::int64_t KeptNextCloudUploadDate() const override { return owner_.localSettings_->nextCloudUploadDate; }

  void SetPendingCloudSave(bool pending, const kiv::String& reason) override {
    owner_.localSettings_->hasPendingCloudSave = pending;
    owner_.localSettings_->pendingCloudSaveReason = std::string(reason.View());
    owner_.localSettings_->Commit();
  }

 private:
  ProfileManager& owner_;
};

std::unique_ptr<ProfileAccess> ProfileManager::NewCloudAccess(ProfileManager& owner) {
  return std::make_unique<CloudAccess>(owner);
}

void ProfileManager::HandCloudAccessOver() {
  ProfileCloudSaver* saver = ProfileCloudSaver::Instance();
  if (!saver) return;
  saver->SetProfileAccess(access_.get());
  if (localSettings_->nextCloudUploadDate != 0) saver->SetNextUploadDate(localSettings_->nextCloudUploadDate);
  if (localSettings_->hasPendingCloudSave) {
    saver->RequestUpload(kiv::String(localSettings_->pendingCloudSaveReason.c_str()));
  }
}

void ProfileManager::ForgetCloudAccess() {
  if (ProfileCloudSaver* saver = ProfileCloudSaver::Instance()) saver->SetProfileAccess(nullptr);
}

void ProfileManager::WriteSummaryRecords(RecordDB& records) {
  ProfileMarker::Write(records);
  records.Set(kiv::String(SaveSummary::kLastSaveDateKey),
              RecordDB::Record::Int64(static_cast<std::int64_t>(std::time(nullptr))));
  records.Set(kiv::String(SaveSummary::kPlayTimeKey),
              RecordDB::Record::Int32(static_cast<std::int32_t>(profile_->totalPlayTime)));
  const CurrencyManager* currency = CurrencyManager::Instance();
  records.Set(kiv::String(SaveSummary::kRingsKey),
              RecordDB::Record::Int64(currency ? currency->GetBalance(CurrencyManager::kSoftCurrency) : 0));
  auto stars = std::make_shared<RecordDB>();
  if (const MissionManager* missions = MissionManager::Instance()) {
    for (const auto& [index, count] : missions->MissionStars()) {
      stars->Set(kiv::String::Format("%d", index), RecordDB::Record::Int32(count));
    }
  }
  records.Remove(kiv::String(SaveSummary::kStarsKey));
  records.Set(kiv::String(SaveSummary::kStarsKey), RecordDB::Record::Tree(stars));
  records.Set(kiv::String(SaveSummary::kVersionKey), RecordDB::Record::Int32(SaveSummary::kVersion));
}

void ProfileManager::SaveProgress(bool cloud, const kiv::String& reason) {
  profile_->Save(*profileRecords_);
  WriteSummaryRecords(*profileRecords_);
  ++savesDone;
  if (!cloud || ios::GetFreeDiskSpace() <= kCloudMinFreeDisk) return;
  if (ProfileCloudSaver* saver = ProfileCloudSaver::Instance()) saver->Upload(reason, true);
}

SaveSummary ProfileManager::GetSaveSummary() {
  RecordDB record;
  access_->SaveProfileRecord(record);
  return SaveSummary::FromRecord(record);
}
