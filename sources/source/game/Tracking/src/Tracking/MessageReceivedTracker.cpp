/*
 * Gift signals are turned into events through a few members that hold the source, item, amount and
 * currency of the current gift, which Send combines with a freshly read balance. A save reset
 * takes another path: OnGiftReset stores a set without a balance, and OnPlayTimeUpdate completes,
 * emits and removes it. messagePending_ links these two steps.
 */
#include "Tracking/MessageReceivedTracker.h"

#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/TrackingIds.h"
#include "Profile/TrackingMgr.h"

namespace {
std::int32_t SoftCurrencyBalance() {
  const CurrencyManager* currencies = CurrencyManager::Instance();
  return currencies ? currencies->GetAmount(CurrencyManager::kSoftCurrency) : 0;
}
}  // namespace

MessageReceivedTracker::MessageReceivedTracker(TrackingMgr& hub) {
  connections_ += hub.sigGiftCurrency.Connect(
      [this](const kiv::String& name, std::int32_t kind, std::int32_t value) { OnGiftCurrency(name, kind, value); });
  connections_ += hub.sigGiftReset.Connect([this](const kiv::String& name) { OnGiftReset(name); });
  connections_ += hub.sigGiftCurrencyItem.Connect(
      [this](const kiv::String& name, std::int32_t index, std::int32_t n) { OnGiftCurrencyItem(name, index, n); });
  connections_ += hub.sigGiftCharacter.Connect(
      [this](const kiv::String& name, std::int32_t type, std::int32_t n) { OnGiftCharacter(name, type, n); });
  connections_ += hub.sigGiftBuddy.Connect(
      [this](const kiv::String& name, std::int32_t type, std::int32_t n) { OnGiftBuddy(name, type, n); });
  connections_ += hub.sigPlayTimeUpdate.Connect([this] { OnPlayTimeUpdate(); });
  connections_ += hub.sigCustomerCareSaveAccepted.Connect([this] { OnCustomerCareSaveAccepted(); });
}

std::string MessageReceivedTracker::ResetSource(const kiv::String& name) {
  std::string source(name.View());
  // "bonus" becomes "bonus_reset", while "bonus_reset" stays as it is. The search covers the whole
  // name, so "_reset" in the middle also counts.
  if (source.find("_reset") == std::string::npos) source += "_reset";
  return source;
}

void MessageReceivedTracker::Send() {
  // Read at the time of sending, so callers need not set balance_; they must set the other four
  // members first.
  balance_ = SoftCurrencyBalance();
  TrackingParams params;
  params.SetString("gift_source", source_);
  params.SetInt("item_amount01", amount_);
  params.SetInt("item_name01", item_);
  params.SetInt("soft_currency1_balance", balance_);
  params.SetInt("soft_currency1_earned", earned_);
  Emit(params);
}

void MessageReceivedTracker::OnGiftCurrency(const kiv::String& name, std::int32_t kind, std::int32_t value) {
  source_ = std::string(name.View());
  // The members keep their values between events, so each handler sets all of them, lest an
  // earlier gift show up in this one. Kinds other than reset and soft currency are sent with these
  // zeros.
  earned_ = amount_ = item_ = 0;
  if (kind == kCurrencyGiftReset) {
    source_ = ResetSource(name);
    item_ = kResetCurrencyItem;
  }
  if (kind == kCurrencyGiftSoft) earned_ = value;
  Send();
}

void MessageReceivedTracker::OnGiftReset(const kiv::String& name) {
  AppTrackingManager* manager = AppTrackingManager::Instance();
  // Without a manager there is nowhere to store the set, so messagePending_ is left as it was.
  if (!manager) return;
  TrackingParams params;
  // The set is built on its own and leaves the members alone, so gifts sent before the next update
  // do not alter it. The balance is left out because it is not final until the reset is done.
  params.SetString("gift_source", ResetSource(name));
  params.SetInt("item_amount01", 0);
  params.SetInt("item_name01", kResetSaveItem);
  params.SetInt("soft_currency1_earned", 0);
  manager->StoreParams(kStorageKey, params);
  messagePending_ = true;
}

void MessageReceivedTracker::OnGiftCurrencyItem(const kiv::String& name, std::int32_t index, std::int32_t amount) {
  source_ = std::string(name.View());
  // An item gift gives no soft currency, even though the balance is still reported with it.
  earned_ = 0;
  item_ = TrackingIdOfItem(index);
  amount_ = amount;
  Send();
}

void MessageReceivedTracker::OnGiftCharacter(const kiv::String& name, std::int32_t type, std::int32_t amount) {
  source_ = std::string(name.View());
  earned_ = 0;
  item_ = TrackingIdOfCharacter(type);
  amount_ = amount;
  Send();
}

void MessageReceivedTracker::OnGiftBuddy(const kiv::String& name, std::int32_t type, std::int32_t amount) {
  source_ = std::string(name.View());
  earned_ = 0;
  item_ = TrackingIdOfBuddy(type);
  amount_ = amount;
  Send();
}

void MessageReceivedTracker::OnPlayTimeUpdate() {
  // Play-time updates keep coming, so without a waiting reset the storage is not touched.
  if (!messagePending_) return;
  messagePending_ = false;
  AppTrackingManager* manager = AppTrackingManager::Instance();
  if (!manager) return;
  TrackingParams stored;
  manager->LoadStoredParams(kStorageKey, stored);
  if (!stored.params.empty()) {
    // Added just before emitting, which makes it the balance after the reset.
    stored.SetInt("soft_currency1_balance", SoftCurrencyBalance());
    Emit(stored);
  }
  // Removed even when the loaded set was empty, so the key does not linger once the reset has been
  // handled.
  manager->RemoveStoredParams(kStorageKey);
}

void MessageReceivedTracker::OnCustomerCareSaveAccepted() {
  source_ = "CC Save/Restore";
  earned_ = amount_ = item_ = 0;
  Send();
}
