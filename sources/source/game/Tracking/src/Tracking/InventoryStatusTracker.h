#pragma once
// InventoryStatusTracker: event 51904 ("Inventory Status"): the boosters the player owns, the
// missions unlocked, the stars and the soft currency balance, sent when the managers are ready
// after a launch, at each play-time update and when a gift or a restored save changed the
// inventory. The trigger says why; it goes back to none after each send.
#include <cstdint>

#include "Profile/EventTracker.h"
#include "core/KivString.h"

class TrackingMgr;

class InventoryStatusTracker final : public EventTracker {
 public:
  static constexpr std::int32_t kEventId = 51904;
  static constexpr std::int32_t kTriggerFirstLaunch = 193996;
  static constexpr std::int32_t kTriggerLaunch = 193994;
  static constexpr std::int32_t kTriggerRemoteSave = 193995;
  static constexpr std::int32_t kTriggerGift = 193997;
  static constexpr std::int32_t kTriggerCustomerCare = 253242;
  static constexpr std::int32_t kTriggerPlayTime = 283491;

  explicit InventoryStatusTracker(TrackingMgr& hub);

  void OnLaunch(std::int64_t time, bool firstLaunch);
  // After a launch: a player who has not finished the basic controls counts as a first launch.
  void OnManagersReady();
  // Nothing is sent: the next play-time update reports the reset as a gift.
  void OnGiftReset();
  void OnPlayTimeUpdate();
  void OnCustomerCareSaveAccepted();
  void OnRemoteSaveAccepted();
  void OnGift();

  std::int32_t Trigger() const { return trigger_; }

 private:
  void Send();

  std::int32_t trigger_ = 0;
};
