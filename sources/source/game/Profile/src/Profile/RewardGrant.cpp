/*
 * Hands out rewards: a list is granted entry by entry, and each entry is routed by its type to the
 * currency manager, the inventory or the profile's energy counter. The managers are looked up at
 * the moment of the grant; without the one it needs, a reward is dropped and not kept for later.
 */
#include "Profile/CurrencyManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"

// Empty until code elsewhere assigns it; until then a buddy card reward is logged and grants
// nothing.
std::function<bool(const kiv::String& name, std::int32_t& buddyType)> RewardData::buddyTypeOfName;

namespace {
// The reason the currency manager books for a reward.
constexpr std::int32_t kRewardReason = 10;
}  // namespace

void RewardData::Grant(const std::vector<RewardData>& rewards) {
  for (const RewardData& reward : rewards) reward.Grant();
}

void RewardData::Grant() const {
  // Also protects the unsigned cast in the energy case, where -1 would turn into 4294967295.
  if (amount <= 0) return;
  InventoryMgr* inventory = InventoryMgr::Instance();
  switch (type) {
    case kSoftCurrencyKind:
    case kHardCurrencyKind:
      if (CurrencyManager* currencies = CurrencyManager::Instance()) currencies->Earn(type, amount, kRewardReason);
      return;
    case kCharacterCardKind:
      // Valid indexes run from 0 to kNoCharacter - 1, so the "no character" value itself is
      // refused before an item is built.
      if (character < 0 || character >= kNoCharacter) {
        KIV_LOG(kiv::kLogError, "[RewardData] a character card of no character (%d) grants nothing", character);
        return;
      }
      if (inventory) inventory->AddItem(ItemCharacterCard(character, amount, InventoryItem::kReasonReward));
      return;
    case kBuddyCardKind: {
      std::int32_t buddyType = 0;
      if (!buddyTypeOfName || !buddyTypeOfName(param, buddyType)) {
        KIV_LOG(kiv::kLogError, "Attempt to reward Player with non-existing buddy: %s.",
                param.IsNull() ? "" : param.CStr());
        return;
      }
      if (inventory) inventory->AddItem(ItemBuddyCard(buddyType, amount, InventoryItem::kReasonReward));
      return;
    }
    case kBoosterKind:
      if (inventory) inventory->AddItem(ItemBooster(booster, amount, InventoryItem::kReasonReward));
      return;
    case kEnergyKind:
      // A reward's energy passes the cap (the counter stops at its largest value).
      if (ProfileManager* profiles = ProfileManager::Instance())
        profiles->GetProfile()->energy.Add(static_cast<std::uint32_t>(amount), true);
      return;
    case kBonusEggFragmentKind:
      if (inventory) inventory->AddItem(ItemBonusEggFragment(amount, InventoryItem::kReasonReward));
      return;
    default:
      return;  // time-limited energy and the run's bonus-level rings grant nothing
  }
}
