/*
 * Turns the hub's purchase signals into one common event, each handler choosing the item, level
 * and action that Send writes out. The screen signals feed a stack kept alongside, from which the
 * current purchase location is derived. Send reads that location, the star total and the soft
 * currency balance at the moment of the purchase, so a screen signal has to arrive before the
 * purchases made on that screen.
 */
#include "Tracking/CurrencySpentTracker.h"

#include "Profile/StoreManager.h"
#include "Profile/TrackingIds.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/MessageReceivedTracker.h"
#include "Tracking/TrackerReads.h"

CurrencySpentTracker::CurrencySpentTracker(TrackingMgr& hub) {
  connections_ +=
      hub.sigStoreProductBought.Connect([this](const StoreProductEntry& product) { OnStoreProductBought(product); });
  connections_ += hub.sigScreenEnter.Connect([this](std::int32_t screen) { OnScreenEnter(screen); });
  connections_ += hub.sigScreenLeave.Connect([this](std::int32_t screen) { OnScreenLeave(screen); });
  connections_ += hub.sigPurchaseLocation.Connect([this](std::int32_t screen) { OnPurchaseLocation(screen); });
  connections_ +=
      hub.sigReviveBought.Connect([this](std::int32_t kind, std::int32_t cost) { OnReviveBought(kind, cost); });
  connections_ +=
      hub.sigCharacterLevelUp.Connect([this](std::int32_t character, std::int32_t level, std::int32_t cost) {
        OnCharacterLevelUp(character, level, cost);
      });
  connections_ += hub.sigCharacterBought.Connect(
      [this](std::int32_t character, std::int32_t cost) { OnCharacterBought(character, cost); });
  connections_ +=
      hub.sigBuddyBought.Connect([this](std::int32_t buddy, std::int32_t cost) { OnBuddyBought(buddy, cost); });
  connections_ +=
      hub.sigBoosterBought.Connect([this](std::int32_t kind, std::int32_t cost) { OnBoosterBought(kind, cost); });
  connections_ += hub.sigCurrencyPackBought.Connect(
      [this](std::int32_t index, std::int32_t amount) { OnCurrencyPackBought(index, amount); });
}

// The location is taken from the screen just entered, and the push lets OnScreenLeave return to
// the one beneath it. Entering 5 and then 7 reports 7's tracking id; one leave brings back 5's.
void CurrencySpentTracker::OnScreenEnter(std::int32_t screen) {
  purchaseLocation_ = TrackingIdOfScreen(screen);
  stack_.push_back(screen);
}

// The top entry is removed whichever screen is named, so leaves are expected in the reverse order
// of the enters. A leave on an empty stack removes nothing, and the location becomes the id of
// screen 0.
void CurrencySpentTracker::OnScreenLeave(std::int32_t /*screen*/) {
  if (!stack_.empty()) stack_.pop_back();
  purchaseLocation_ = TrackingIdOfScreen(stack_.empty() ? 0 : stack_.back());
}

// The product itself is not identified: item and level both go out as 0, leaving the price as the
// only detail of the purchase.
void CurrencySpentTracker::OnStoreProductBought(const StoreProductEntry& product) {
  const ProductPrice* price = product.MainPrice();
  Send(price ? tracking_reads::TruncateToInt32(price->price) : 0, 0, 0, kActionBought);
}

void CurrencySpentTracker::OnReviveBought(std::int32_t kind, std::int32_t cost) {
  // Kinds 2 and 1 have item ids of their own; every other value, not just 0, falls through to
  // 276863.
  const std::int32_t item = kind == 2 ? 310536 : kind == 1 ? 310535 : 276863;
  Send(cost, item, 0, kActionRevive);
}

void CurrencySpentTracker::OnCharacterLevelUp(std::int32_t character, std::int32_t level, std::int32_t cost) {
  Send(cost, TrackingIdOfCharacter(character), level, kActionLevelUp);
}

void CurrencySpentTracker::OnBuddyBought(std::int32_t buddy, std::int32_t cost) {
  Send(cost, TrackingIdOfBuddy(buddy), 0, kActionBought);
}

void CurrencySpentTracker::OnBoosterBought(std::int32_t kind, std::int32_t cost) {
  Send(cost, TrackingIdOfItem(kind), 0, kActionBought);
}

void CurrencySpentTracker::OnCharacterBought(std::int32_t character, std::int32_t cost) {
  // A bought character is reported at level 1, whereas the other purchases under the same action
  // send level 0.
  Send(cost, TrackingIdOfCharacter(character), 1, kActionBought);
}

void CurrencySpentTracker::OnCurrencyPackBought(std::int32_t index, std::int32_t amount) {
  Send(amount, TrackingIdOfItem(index), 0, kActionBought);
}

// The two id-like arguments are plain integers of one type, so a swapped order at a call compiles
// unnoticed: paid, item, level, action.
void CurrencySpentTracker::Send(std::int32_t paid, std::int32_t item, std::int32_t level, std::int32_t action) {
  TrackingParams params;
  params.SetInt("currency", kCurrency);
  params.SetInt("currency_paid", paid);
  params.SetInt("item_level", level);
  params.SetInt("item_name", item);
  params.SetInt("progress_index", tracking_reads::TotalStars());
  params.SetInt("purchase_location", purchaseLocation_);
  params.SetInt("spend_action", action);
  params.SetInt("soft_currency1_balance", tracking_reads::SoftCurrencyBalance());
  Emit(params);
}
