#include "Profile/LevelRunInfo.h"

void RewardData::Grant(const std::vector<RewardData>& rewards) {
  InventoryMgr* inventory = InventoryMgr::Instance();
  if (!inventory) return;
  for (const RewardData& reward : rewards) {
    if (reward.kind != kCharacterCardKind || reward.amount <= 0) continue;
    ItemCharacterCard card(reward.parameter, reward.amount);
    card.origin = InventoryItem::kOriginReward;
    inventory->AddItem(card);
  }
}
