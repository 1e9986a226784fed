#pragma once
// CurrencySpentTracker: event 51908 ("Currency Spent"), one per purchase with the game's currency:
// a store product, a revive offer, a character's level-up, a buddy, a booster, a character or a
// currency pack.
// Each carries what was paid, what was bought, the spend action, the player's progress, the soft
// currency balance and the tracking id of the screen on top where it happened.
#include <cstdint>
#include <deque>

#include "Profile/EventTracker.h"

class StoreProductEntry;
class TrackingMgr;

class CurrencySpentTracker final : public EventTracker {
 public:
  static constexpr std::int32_t kEventId = 51908;
  static constexpr std::int32_t kCurrency = 121384;
  static constexpr std::int32_t kActionBought = 111547;
  static constexpr std::int32_t kActionLevelUp = 111548;
  static constexpr std::int32_t kActionRevive = 115504;

  explicit CurrencySpentTracker(TrackingMgr& hub);

  void OnScreenEnter(std::int32_t screen);
  void OnScreenLeave(std::int32_t screen);
  // Kept as the origin of the next screen entered; no parameter depends on it.
  void OnPurchaseLocation(std::int32_t screen) { origin_ = screen; }
  // The price paid is the product's first price, truncated (0 without a price).
  void OnStoreProductBought(const StoreProductEntry& product);
  // Kind 0 revive, 1 time reset, 2 both.
  void OnReviveBought(std::int32_t kind, std::int32_t cost);
  void OnCharacterLevelUp(std::int32_t character, std::int32_t level, std::int32_t cost);
  void OnBuddyBought(std::int32_t buddy, std::int32_t cost);
  // A booster type (0 to 3) bought on the team screen.
  void OnBoosterBought(std::int32_t kind, std::int32_t cost);
  void OnCharacterBought(std::int32_t character, std::int32_t cost);
  void OnCurrencyPackBought(std::int32_t index, std::int32_t amount);

  std::int32_t PurchaseLocation() const { return purchaseLocation_; }

 private:
  void Send(std::int32_t paid, std::int32_t item, std::int32_t level, std::int32_t action);

  std::int32_t purchaseLocation_ = 0;
  std::deque<std::int32_t> stack_;
  std::int32_t origin_ = 0;
};
