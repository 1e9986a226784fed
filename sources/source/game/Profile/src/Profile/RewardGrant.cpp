#include "Profile/LevelRunInfo.h"

#include "core/Log.h"

std::function<bool(const kiv::String& name, std::int32_t& buddyType)> RewardData::buddyTypeOfName;

void RewardData::Grant(const std::vector<RewardData>& rewards) {
  InventoryMgr* inventory = InventoryMgr::Instance();
  if (!inventory) return;
  for (const RewardData& reward : rewards) {
    if (reward.type == kBuddyCardKind && reward.amount > 0) {
      std::int32_t buddyType = 0;
      if (!buddyTypeOfName || !buddyTypeOfName(reward.param, buddyType)) {
        KIV_LOG(kiv::kLogError, "Attempt to reward Player with non-existing buddy: %s.",
                reward.param.IsNull() ? "" : reward.param.CStr());
        continue;
      }
      inventory->AddItem(ItemBuddyCard(buddyType, reward.amount, InventoryItem::kReasonReward));
      continue;
    }
    if (reward.type != kCharacterCardKind || reward.amount <= 0) continue;
    inventory->AddItem(ItemCharacterCard(reward.character, reward.amount, InventoryItem::kReasonReward));
  }
}
