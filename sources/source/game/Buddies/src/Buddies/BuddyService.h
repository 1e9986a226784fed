#pragma once
// BuddyService: the buddies library's side of the level's BuddyControl: the buddies manager's level
// steps, the team's activation and following, the abilities that answer a defeat, a shield, a
// magnet, a launch or a booster, and the class of the buddies' clones. The game's composition makes
// one and hands it to the level and the booster manager.
//
// RegisterBuddies: what the buddies register at start with the libraries below them: the entity
// factory's "Buddy" and "BuddyAbility" rows, the reward cards' buddy names, the rings filter of a
// team buddy's "BoostCollectedRings" and the score filter of its "BoostTotalScore" (called by the
// game's composition).
#include <cstdint>

#include "GameLevel/BuddyControl.h"

void RegisterBuddies();
// A team buddy's last dash runs (collected rings then charge no booster).
bool IsLastDashRunning();

class BuddyService : public BuddyControl {
 public:
  void PrepareBuddies() override;
  void UpdateBuddies(std::uint32_t ms) override;
  void ActivateTeamBuddies() override;
  void SetBuddiesFollowing(bool following) override;
  kiv::TypeId BuddyCloneType() const override;
  bool IsAbilityEffective(std::int32_t abilityType) override;
  bool TryShield(Character& character, GameEntity* entity) override;
  bool ActiveAbility(std::int32_t abilityType, GameEntity*& ability, bool& effectActive, Entity*& effect) override;
  void ShowMagnetEffect(GameEntity* buddyAbility, bool on) override;
  bool MagnetRadiusAbility(float& bonus, std::function<void()>& useCharge) override;
  bool EndRunningLastDash() override;
  BuddyAbility* LengthenBooster(std::int32_t abilityType, float& seconds) override;
  void ReleaseBuddyAbility(BuddyAbility* ability) override;
};
