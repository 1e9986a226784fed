#pragma once
// LocalSettings: what belongs to this device rather than to the player's progress. Its listeners
// are told of every change (NotifyListeners); the profile manager follows it to write the
// "localprofile" record database. For now it holds the verdict of the last version check.
#include <cstdint>
#include <string>

#include "Listeners/ListenerList.h"

// An object told when the local settings change.
class LocalSettingsListener : public Listener {
 public:
  virtual void OnLocalSettingsChanged() = 0;
};

class LocalSettings : public ListenerList<LocalSettingsListener> {
 public:
  // The stored name of the version check's verdict.
  static constexpr const char* kVersionUpdateTypeKey = "versionUpdateType";

  // Tells every listener of a change.
  void NotifyListeners() {
    ForEach([](LocalSettingsListener* listener) { listener->OnLocalSettingsChanged(); });
  }
  // A change worth keeping is done: the listeners are told (the profile manager writes it).
  void Commit() { NotifyListeners(); }

  // The code of the last version check: 0 none, 1 optional, 2 required, 4 optional with Wi-Fi,
  // 5 required with Wi-Fi.
  std::int32_t versionUpdateType = 0;

  // The cloud auto-save's values: a progress save that has not reached the cloud yet and its
  // reason, and the date (seconds since 1970) of the next daily upload; 0 when none is kept.
  static constexpr const char* kHasPendingCloudSaveKey = "hasPendingCloudSave";
  static constexpr const char* kPendingCloudSaveReasonKey = "pendingCloudSaveReson";
  static constexpr const char* kSnsNotConnectWarnShownKey = "isSnsNotConnectWarnShown";
  bool hasPendingCloudSave = false;
  std::string pendingCloudSaveReason;
  std::int64_t nextCloudUploadDate = 0;
  bool isSnsNotConnectWarnShown = false;
};
