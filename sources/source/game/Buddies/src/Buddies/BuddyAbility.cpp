#include "Buddies/BuddyAbility.h"

void BuddyAbility::ConsumeCharge() {
  if (!hasEffect) return;
  if (remainingCharges != 0) --remainingCharges;
  if (remainingCharges == 0) effectActive = false;
}
