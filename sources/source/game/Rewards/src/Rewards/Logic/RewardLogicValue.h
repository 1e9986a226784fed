#pragma once
// RewardLogicValue: a fixed reward; rolling answers a copy of it.
#include "Rewards/Logic/RewardLogic.h"

class RewardLogicValue : public RewardLogicBase {
  DECLARE_TYPE_IDENTITY(RewardLogicValue, "RewardLogicValue", RewardLogicBase)
 public:
  RewardLogicValue();
  void LoadXml(const pugi::xml_node& element) override { ReadRewardXml(reward, element); }
  void LoadJson(const Json::Value& value) override { ReadRewardJson(reward, value); }
  RewardData Roll() const override { return reward; }

  RewardData reward;
};
