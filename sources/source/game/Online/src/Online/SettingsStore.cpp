/*
 * Loads, saves and resets two record databases, each set up by Configure immediately before its
 * storage is touched. A marker written by SaveRecord and checked by LoadRecord separates a tree
 * that was saved from one that was reset. The settings path also carries the TimerManager's values
 * in the same tree, which the debug path leaves out.
 */
#include "Online/SettingsStore.h"

#include "Online/TimerManager.h"

#include "Profile/ProfileMarker.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "mirel/RecordStorage.h"

namespace {
SettingsStore* g_store = nullptr;
}

const kiv::String SettingsStore::kSettingsName = "settings";
const kiv::String SettingsStore::kDebugSettingsName = "debugSettings";

SettingsStore::SettingsStore() { g_store = this; }

SettingsStore::~SettingsStore() {
  // A store built later has taken the pointer over, and its registration must survive this one's
  // end.
  if (g_store == this) g_store = nullptr;
}

SettingsStore* SettingsStore::Instance() { return g_store; }

void SettingsStore::Configure(RecordDB& db, const kiv::String& name) {
  db.cipherMode = RecordDB::kCipherXtea;
  db.cipherKey = kiv::String(kiv::PlatformConfig::Instance().settingsKey.c_str());
  // Written straight in: the layout setter's checks are for files that may be XML.
  db.storageType = RecordDB::kStorageBinary;
  db.name = name;
}

bool SettingsStore::LoadRecord(RecordDB& db) {
  db.Clear();
  if (!db.GetStorage().Load(db)) {
    // What a damaged file brought before the damage must not linger.
    db.Clear();
    return false;
  }
  if (ProfileMarker::Check(db)) return true;
  db.Clear();
  return false;
}

void SettingsStore::SaveRecord(RecordDB& db) {
  // The marker goes in before the space test, so the tree in memory carries it even when nothing
  // is written. At exactly 10485760 free bytes the file is left as it was.
  ProfileMarker::Write(db);
  if (ios::GetFreeDiskSpace() <= kMinFreeSpace) return;
  db.GetStorage().Save(db);
}

void SettingsStore::ResetRecord(RecordDB& db) {
  // Clearing removes the marker as well, and none is written back.
  db.Clear();
  if (ios::GetFreeDiskSpace() <= kMinFreeSpace) return;
  db.GetStorage().Save(db);
}

bool SettingsStore::LoadSettings() {
  Configure(settings_, kSettingsName);
  const bool loaded = LoadRecord(settings_);
  // The server clock's last known offset holds until the first check after the start.
  if (TimerManager* timer = TimerManager::Instance()) timer->Load(settings_);
  return loaded;
}
void SettingsStore::SaveSettings() {
  Configure(settings_, kSettingsName);
  // Must come before SaveRecord, or the file would miss the timer's current values.
  if (const TimerManager* timer = TimerManager::Instance()) timer->Save(settings_);
  SaveRecord(settings_);
}
void SettingsStore::ResetSettings() {
  Configure(settings_, kSettingsName);
  ResetRecord(settings_);
}
bool SettingsStore::LoadDebugSettings() {
  Configure(debugSettings_, kDebugSettingsName);
  return LoadRecord(debugSettings_);
}
void SettingsStore::SaveDebugSettings() {
  Configure(debugSettings_, kDebugSettingsName);
  SaveRecord(debugSettings_);
}
void SettingsStore::ResetDebugSettings() {
  Configure(debugSettings_, kDebugSettingsName);
  ResetRecord(debugSettings_);
}

bool SettingsStore::SettingsFileExists() {
  Configure(settings_, kSettingsName);
  return settings_.GetStorage().Exists(settings_);
}
