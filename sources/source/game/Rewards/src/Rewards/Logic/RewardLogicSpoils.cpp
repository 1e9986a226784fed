/*
 * Remembers a reward type when loaded and, at each roll, answers with what the run record holds
 * for it at that moment.
 */
#include "Rewards/Logic/RewardLogicSpoils.h"

#include <algorithm>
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
  const LevelRunInfo& run = inventory->GetRunInfo();
  switch (rewardType) {
    case RewardData::kBoosterKind:
      // Calling front on an empty vector is undefined, hence the check.
      return run.collectedItems.empty() ? kDefaultReward : run.collectedItems.front();
    case RewardData::kHardCurrencyKind:
      return run.hardCurrency;
    case RewardData::kSoftCurrencyKind: {
      // Works on a copy, so rolling leaves the run record unchanged. With 30 held and 12 banked
      // the result is 42; if the two do not match, the held rings are returned alone.
      RewardData rings = run.ringsHeld;
      if (rings.Equals(run.ringsBanked)) {
        const std::int64_t sum = static_cast<std::int64_t>(rings.amount) + run.ringsBanked.amount;
        rings.amount = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, 0x7FFFFFFF));
      }
      return rings;
    }
    default:
      return kDefaultReward;
  }
}
