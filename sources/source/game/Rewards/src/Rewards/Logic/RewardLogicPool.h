#pragma once
// RewardLogicPool: a draw from the reward pool it names. Only the name is kept, so a pool the
// online configuration replaces later is the one the next roll draws from.
#include "Rewards/Logic/RewardLogic.h"

class RewardLogicPool : public RewardLogicBase {
  DECLARE_TYPE_IDENTITY(RewardLogicPool, "RewardLogicPool", RewardLogicBase)
 public:
  // The pool's name from "param" (missing or not a text: empty).
  void LoadXml(const pugi::xml_node& element) override;
  void LoadJson(const Json::Value& value) override;
  // The rewards manager's pool of the name, drawn from (RewardPool::PickRandom); the empty reward
  // without such a pool or without a manager.
  RewardData Roll() const override;

  kiv::String poolName;
};
