#include "Profile/LevelRunInfo.h"

#include "core/Log.h"

std::function<bool(const kiv::String& name, std::int32_t& buddyType)> RewardData::buddyTypeOfName;

void RewardData::Grant(const std::vector<RewardData>& rewards) {
  InventoryMgr* inventory = InventoryMgr::Instance();
  if (!inventory) return;
  for (const RewardData& reward : rewards) {
    if (reward.kind == kBuddyCardKind && reward.amount > 0) {
      std::int32_t buddyType = 0;
      if (!buddyTypeOfName || !buddyTypeOfName(reward.id, buddyType)) {
        KIV_LOG(kiv::kLogError, "Attempt to reward Player with non-existing buddy: %s.",
                reward.id.IsNull() ? "" : reward.id.CStr());
        continue;
      }
      ItemBuddyCard card(buddyType, reward.amount);
      card.origin = InventoryItem::kOriginReward;
      inventory->AddItem(card);
      continue;
    }
    if (reward.kind != kCharacterCardKind || reward.amount <= 0) continue;
    ItemCharacterCard card(reward.parameter, reward.amount);
    card.origin = InventoryItem::kOriginReward;
    inventory->AddItem(card);
  }
}
