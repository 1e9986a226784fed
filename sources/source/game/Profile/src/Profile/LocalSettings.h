#pragma once
// LocalSettings: what belongs to this device rather than to the player's progress: the launch
// count, one-time warnings, the loading hints' order, visited events, tips, a small reward record,
// a pending cloud save, the server clock's synchronisation, event-message flags, gacha rewards not
// yet shown, the equipped boosters and the customer-care gifts waiting to be applied. It is the
// record tree "localprofile"; its listeners are told of every change (NotifyListeners) and the
// profile manager writes it then. A cloud restore resets it, so it never travels with a cloud save.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Listeners/ListenerList.h"
#include "Profile/LevelRunInfo.h"
#include "core/KivString.h"

class CCGift;
class BoosterInventory;
class RecordDB;
class ServerClock;

// An object told when the local settings change.
class LocalSettingsListener : public Listener {
 public:
  virtual void OnLocalSettingsChanged() = 0;
};

class LocalSettings : public ListenerList<LocalSettingsListener> {
 public:
  static constexpr std::int32_t kVersion = 200;
  // The loading hints, numbered 0 to 35 ("$STR_LOADING_HINT_001" to "..._036").
  static constexpr std::uint32_t kHintCount = 36;
  // The stored names of the values other libraries set.
  static constexpr const char* kVersionUpdateTypeKey = "versionUpdateType";
  static constexpr const char* kHasPendingCloudSaveKey = "hasPendingCloudSave";
  static constexpr const char* kPendingCloudSaveReasonKey = "pendingCloudSaveReson";
  static constexpr const char* kSnsNotConnectWarnShownKey = "isSnsNotConnectWarnShown";

  LocalSettings();

  // Tells every listener of a change.
  void NotifyListeners() {
    ForEach([](LocalSettingsListener* listener) { listener->OnLocalSettingsChanged(); });
  }
  // A change worth keeping is done: the listeners are told (the profile manager writes it).
  void Commit() { NotifyListeners(); }

  // True when a version-200 tree was read; any other version resets the settings (and reads
  // nothing more).
  bool Load(RecordDB& tree);
  void Save(RecordDB& tree);
  // The launch count, the one-time warnings, the version verdict, the pending cloud save and the
  // gacha rewards back to their first values, a new hint order; notifies.
  void Reset();
  // A new order of the hints: one uniform draw per position from the process-wide MT19937
  // generator (default seed 5489), so the first order after each launch is the same.
  void ShuffleHints();
  // The next loading hint's number; every hint once per round, each round in a new order (the
  // deck is reshuffled once its 36 hints were shown).
  std::uint32_t NextHint();

  // Where the equipped boosters live ("Boosters"); null: the record is written empty and not read.
  void SetBoosterInventory(BoosterInventory* inventory) { boosters_ = inventory; }
  // The server clock whose synchronisation "ServerTime" keeps (null: none).
  void SetServerClock(ServerClock* clock) { clock_ = clock; }

  // The code of the last version check: 0 none, 1 optional, 2 required, 4 optional with Wi-Fi,
  // 5 required with Wi-Fi.
  std::int32_t versionUpdateType = 0;
  std::int32_t numLaunches = 0;
  bool isSnsNotConnectWarnShown = false;
  // A progress save that has not reached the cloud yet, and its reason.
  bool hasPendingCloudSave = false;
  std::string pendingCloudSaveReason;
  // The deck of the loading hints, saved under "GameModeTips"; the read position is not saved, so
  // every run of the program starts at the deck's first entry.
  std::vector<std::uint32_t> hintOrder;
  std::uint32_t nextHint = 0;
  std::vector<std::int32_t> visitedEvents;
  kiv::String lastVisitedProfileTab;
  struct RewardRecord {
    std::int32_t value = 0;
    std::string first;
    std::string second;
  };
  RewardRecord rewardRecord;
  std::vector<std::pair<kiv::String, bool>> eventMessageInfos;
  // 0: none; 1: the unsupported-device pop-up is due; later states belong to the pop-up.
  std::int32_t unsupportedDevicePopupState = 0;
  std::vector<RewardData> pendingGachaRewards;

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

 private:
  // The saved deck when it holds each hint once; otherwise a new shuffle.
  void ReadHintDeck(const RecordDB& tree);

  struct PendingGift {
    kiv::String id;
    std::shared_ptr<CCGift> gift;
  };
  std::deque<PendingGift> pendingGifts_;
  BoosterInventory* boosters_ = nullptr;
  ServerClock* clock_ = nullptr;
};
