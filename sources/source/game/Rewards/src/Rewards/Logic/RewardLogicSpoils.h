#pragma once
// RewardLogicSpoils: what the current run collected of one reward type, read from the run record
// the inventory holds.
#include "Rewards/Logic/RewardLogic.h"

class RewardLogicSpoils : public RewardLogicBase {
  DECLARE_TYPE_IDENTITY(RewardLogicSpoils, "RewardLogicSpoils", RewardLogicBase)
 public:
  // The reward type from "type".
  void LoadXml(const pugi::xml_node& element) override;
  void LoadJson(const Json::Value& value) override;
  // Booster: the first of the run's collected items; HardCurrency: the run's hard currency;
  // SoftCurrency: the rings held, with the banked rings added when the two are equal rewards. Any
  // other type, or no inventory, gives the empty reward.
  RewardData Roll() const override;

  std::int32_t rewardType = 0;
};
