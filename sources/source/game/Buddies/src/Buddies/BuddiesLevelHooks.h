#pragma once
// What the buddies library gives the libraries below it: the entity factory's "Buddy" and
// "BuddyAbility" rows, the level's buddies steps (post-initialisation and per-frame update), the
// characters' buddy questions (following, the team's activation, the abilities that answer on a
// defeat) and the magnets' and jump panels' buddy abilities (installed by the game's composition);
// and BuddyService, the buddies' side of BuddyControl.
#include <cstdint>

#include "GameLevel/BuddyControl.h"

void InstallBuddiesLevelHooks();

// The active buddies' abilities lengthen boosters. The game's composition makes one and hands it to
// the booster manager.
class BuddyService : public BuddyControl {
 public:
  BuddyAbility* LengthenBooster(std::int32_t abilityType, float& seconds) override;
  void ReleaseBuddyAbility(BuddyAbility* ability) override;
};
