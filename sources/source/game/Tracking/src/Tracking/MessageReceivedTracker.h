#pragma once
// MessageReceivedTracker: event 51817 ("Pilvo Message Received"), one per gift the inbox applies:
// its source, the item and amount it gave, the soft currency it gave and the player's soft currency
// balance when the event is sent. A save-reset gift is reported after the reset: its set is parked
// under the storage key "pilvo_message" (so it survives a restart) and emitted at the next play-time
// update with the balance of that moment.
#include <cstdint>
#include <string>

#include "Profile/EventTracker.h"
#include "core/KivString.h"

class TrackingMgr;

class MessageReceivedTracker final : public EventTracker {
 public:
  static constexpr std::int32_t kEventId = 51817;
  static constexpr char kStorageKey[] = "pilvo_message";
  static constexpr std::int32_t kCurrencyGiftReset = 5;
  static constexpr std::int32_t kCurrencyGiftSoft = 1;
  static constexpr std::int32_t kResetCurrencyItem = 234582;
  static constexpr std::int32_t kResetSaveItem = 234580;

  explicit MessageReceivedTracker(TrackingMgr& hub);

  void OnGiftCurrency(const kiv::String& name, std::int32_t kind, std::int32_t value);
  void OnGiftReset(const kiv::String& name);
  void OnGiftCurrencyItem(const kiv::String& name, std::int32_t index, std::int32_t amount);
  void OnGiftCharacter(const kiv::String& name, std::int32_t type, std::int32_t amount);
  void OnGiftBuddy(const kiv::String& name, std::int32_t type, std::int32_t amount);
  void OnPlayTimeUpdate();
  void OnCustomerCareSaveAccepted();

  // The source with "_reset" appended, unless it already holds it.
  static std::string ResetSource(const kiv::String& name);

 private:
  // Reads the balance and emits the five values.
  void Send();

  std::string source_;
  std::int32_t amount_ = 0;
  std::int32_t item_ = 0;
  std::int32_t balance_ = 0;
  std::int32_t earned_ = 0;
  bool messagePending_ = false;
};
