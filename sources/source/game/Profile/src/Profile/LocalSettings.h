#pragma once
// LocalSettings: what belongs to this device rather than to the player's progress. Its listeners
// are told of every change (NotifyListeners); the profile manager follows it to write the
// "localprofile" record database. For now it holds the verdict of the last version check.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "Listeners/ListenerList.h"
#include "core/KivString.h"

class CCGift;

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

  // The gifts waiting for the lobby to apply them, oldest first. The queue lives in memory only:
  // gifts still pending at the end are queued again from the inbox at the next start.
  // Appends the gift unless one with the same identifier (ASCII case ignored) is queued; true when
  // appended. A null gift is not queued.
  bool AddPendingGift(const kiv::String& id, std::shared_ptr<CCGift> gift);
  // Removes the first pending gift and returns it; null when none is pending.
  std::shared_ptr<CCGift> TakePendingGift();
  // The first pending gift without removing it; null when none is pending.
  std::shared_ptr<CCGift> FirstPendingGift() const;
  std::size_t PendingGiftCount() const { return pendingGifts_.size(); }

  // The cloud auto-save's values: a progress save that has not reached the cloud yet and its
  // reason, and the date (seconds since 1970) of the next daily upload; 0 when none is kept.
  static constexpr const char* kHasPendingCloudSaveKey = "hasPendingCloudSave";
  static constexpr const char* kPendingCloudSaveReasonKey = "pendingCloudSaveReson";
  static constexpr const char* kSnsNotConnectWarnShownKey = "isSnsNotConnectWarnShown";
  bool hasPendingCloudSave = false;
  std::string pendingCloudSaveReason;
  std::int64_t nextCloudUploadDate = 0;
  bool isSnsNotConnectWarnShown = false;

 private:
  struct PendingGift {
    kiv::String id;
    std::shared_ptr<CCGift> gift;
  };
  std::deque<PendingGift> pendingGifts_;
};
