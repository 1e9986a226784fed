/*
 * Holds the one hooks object, built on the first call and shared afterwards.
 */
#include "Rewards/RewardsHooks.h"

RewardsHooks& RewardsHooks::Instance() {
  static RewardsHooks hooks;
  return hooks;
}
