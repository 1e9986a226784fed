#include "Rewards/Logic/RewardLogicSpoils.h"

#include <string_view>

void RewardLogicSpoils::LoadXml(const pugi::xml_node& element) {
  rewardType = RewardItemTypeDef(kiv::String(element.attribute("type").value()));
}

void RewardLogicSpoils::LoadJson(const Json::Value& value) {
  const Json::Value& member = value.isObject() ? value["type"] : Json::Value::nullSingleton();
  rewardType = RewardItemTypeDef(member.isString() ? kiv::String(std::string_view(member.asString())) : kiv::String());
}

RewardData RewardLogicSpoils::Roll() const {
  InventoryMgr* inventory = InventoryMgr::Instance();
  if (!inventory) return kDefaultReward;
  const LevelRunInfo& run = inventory->GetLevelRunInfo();
  switch (rewardType) {
    case 4:  // Booster
      return run.rewards.empty() ? kDefaultReward : run.rewards.front();
    case 1:  // HardCurrency
      return run.specialRings;
    default:
      return kDefaultReward;
  }
}
