/*
 * Stores a pool name when loaded and looks the pool up afresh at each roll.
 */
#include "Rewards/Logic/RewardLogicPool.h"

#include <string_view>

#include "Rewards/RewardsManager.h"

void RewardLogicPool::LoadXml(const pugi::xml_node& element) {
  poolName = kiv::String(element.attribute("param").value());
}

void RewardLogicPool::LoadJson(const Json::Value& value) {
  // JsonCpp allows member lookup by name only on an object or null, so other values are replaced
  // by null, which yields an empty name.
  const Json::Value& member = value.isObject() ? value["param"] : Json::Value::nullSingleton();
  poolName = member.isString() ? kiv::String(std::string_view(member.asString())) : kiv::String();
}

RewardData RewardLogicPool::Roll() const {
  RewardsManager* rewards = RewardsManager::Instance();
  const RewardPool* pool = rewards ? rewards->FindPool(poolName) : nullptr;
  return pool ? pool->PickRandom() : kDefaultReward;
}
