/*
 * Starts the fixed reward as kDefaultReward, which stays until a load replaces it.
 */
#include "Rewards/Logic/RewardLogicValue.h"

RewardLogicValue::RewardLogicValue() : reward(kDefaultReward) {}
