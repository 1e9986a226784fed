#pragma once
// IncomeTracker: event 205672 ("Income"), one per achievement reward claimed and per character or
// buddy card obtained: the source of the income, the achievement's tracking id or the card's
// character or buddy, the amounts, the player's progress and the login the session belongs to (its
// account type and user name, read from the online coordinator's tracking session).
#include <cstdint>
#include <string>

#include "Profile/EventTracker.h"

class InventoryItem;
class TrackingMgr;
struct RewardData;

class IncomeTracker final : public EventTracker {
 public:
  static constexpr std::int32_t kEventId = 205672;
  static constexpr std::int32_t kSourceReward = 205681;
  static constexpr std::int32_t kSourceCard = 312221;

  explicit IncomeTracker(TrackingMgr& hub);

  // The achievement of the kind and level gives the criteria (0, logged, when the database has none).
  void OnRewardIncome(std::int32_t kind, std::int32_t key, const RewardData& reward);
  // Character and buddy cards only; any other item sends nothing.
  void OnCardObtained(const InventoryItem& card);

  // The login text split at its first ":" into the account type's tracking id and the user name
  // (up to the end of the line); an unknown type counts as anonymous.
  static std::int32_t CredentialType(const std::string& login, std::string& name);

 private:
  void Send();

  std::string credentialName_;
  std::int32_t incomeCriteria_ = 0;
  std::int32_t incomeSource_ = 0;
  std::int32_t itemName_ = 0;
  std::int32_t itemAmount_ = 0;
  std::int32_t softCurrencyEarned_ = 0;
  std::int32_t progress_ = 0;
  std::int32_t credentialType_ = 0;
};
