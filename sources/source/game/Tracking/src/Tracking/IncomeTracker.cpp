/*
 * Reports income from two hub signals, claimed rewards and obtained cards. Each handler fills the
 * same set of member fields and then calls Send, which adds the login and star total and emits
 * them all. Because the fields outlive an event, a handler must also reset those that do not apply
 * to it, or values of the previous income would go out again.
 */
#include "Tracking/IncomeTracker.h"

#include "Achievements/AchievementsDB.h"
#include "Online/OnlineManager.h"
#include "Online/TrackingSessions.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/TrackingIds.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/TrackerReads.h"
#include "core/Log.h"
#include "online-client/core/NyraAccounts.h"

namespace {
constexpr std::int32_t kAccountTypes = 23;

// The login text of the online coordinator's session; "anonymous:" without one.
std::string SessionLogin() {
  // Both the coordinator and its session may be absent; either case gives the fallback text, whose
  // user name parses as empty.
  const OnlineManager* online = OnlineManager::Instance();
  const TrackingSession* session = online ? online->trackingSession : nullptr;
  if (!session) return "anonymous:";
  return std::string(session->name.View());
}
}  // namespace

IncomeTracker::IncomeTracker(TrackingMgr& hub) {
  connections_ += hub.sigRewardIncome.Connect(
      [this](std::int32_t kind, std::int32_t key, const RewardData& reward) { OnRewardIncome(kind, key, reward); });
  connections_ += hub.sigCardObtained.Connect([this](const InventoryItem& card) { OnCardObtained(card); });
}

// For "abc:joe" followed by a line break and more text, the type name is "abc" and the name
// becomes "joe". Without a colon the whole text is the type name and the name is empty.
std::int32_t IncomeTracker::CredentialType(const std::string& login, std::string& name) {
  const std::size_t colon = login.find(':');
  const std::string typeName = login.substr(0, colon);
  name = colon == std::string::npos ? std::string() : login.substr(colon + 1);
  name = name.substr(0, name.find('\n'));
  // Starts at the fallback, so a type name that matches none of the candidates keeps it.
  std::int32_t index = kAccountAnonymous;
  for (std::int32_t type = 0; type < kAccountTypes; ++type) {
    if (NyraUtils::MakeAnonymousName(type) == typeName) {
      index = type;
      break;
    }
  }
  // Just the first two account types have ids of their own; all others share the last one.
  if (index == 0) return 126309;
  if (index == 1) return 126315;
  return 126307;
}

void IncomeTracker::OnRewardIncome(std::int32_t kind, std::int32_t key, const RewardData& reward) {
  // The first achievement matching both kind and level supplies the criteria. Without a database
  // or a match it stays 0, and the event is still sent after the warning.
  incomeCriteria_ = 0;
  bool found = false;
  if (const AchievementsDB* achievements = AchievementsDB::Instance()) {
    for (const auto& achievement : achievements->Achievements()) {
      if (achievement && achievement->kind == kind && achievement->level == key) {
        incomeCriteria_ = achievement->trackingId;
        found = true;
        break;
      }
    }
  }
  if (!found)
    KIV_LOG(kiv::kLogWarning, "[IncomeTracker] no achievement of kind %d and level %d: criteria 0", kind, key);
  softCurrencyEarned_ = reward.amount;
  incomeSource_ = kSourceReward;
  itemName_ = 0;
  itemAmount_ = 0;
  Send();
}

// The casts pick the id lookup for the card's type. Any other item returns before a field is
// changed.
void IncomeTracker::OnCardObtained(const InventoryItem& card) {
  if (const ItemCharacterCard* character = kiv::Cast<const ItemCharacterCard>(&card)) {
    itemName_ = TrackingIdOfCharacter(character->characterId);
  } else if (const ItemBuddyCard* buddy = kiv::Cast<const ItemBuddyCard>(&card)) {
    itemName_ = TrackingIdOfBuddy(buddy->buddyType);
  } else {
    return;
  }
  itemAmount_ = card.amount;
  incomeSource_ = kSourceCard;
  incomeCriteria_ = 0;
  softCurrencyEarned_ = 0;
  Send();
}

void IncomeTracker::Send() {
  // Login and progress are read anew for each event, so a change of session shows in the next one.
  credentialType_ = CredentialType(SessionLogin(), credentialName_);
  progress_ = tracking_reads::TotalStars();
  TrackingParams params;
  params.SetString("credential_name", credentialName_);
  params.SetInt("credential_type", credentialType_);
  params.SetInt("income_source", incomeSource_);
  params.SetInt("income_criteria", incomeCriteria_);
  params.SetInt("progress_index", progress_);
  params.SetInt("item_amount01", itemAmount_);
  params.SetInt("item_name01", itemName_);
  params.SetInt("soft_currency1_earned", softCurrencyEarned_);
  Emit(params);
}
