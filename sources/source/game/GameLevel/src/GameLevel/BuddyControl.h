#pragma once
// BuddyControl: what the level and the libraries under the buddies ask of the active buddies and
// their abilities: the level's buddies steps, the team's activation and following, the abilities that
// answer a defeat, a shield, a magnet or a launch, and the class of the buddies' clones. The buddies
// library serves it; the level holds it from its construction (GameLevel::Buddies) and the booster
// manager takes it at its own. A game composed without buddies hands out a NullBuddyControl, which
// says so once in the log and answers as if no buddy were active.
#include <atomic>
#include <cstdint>
#include <functional>

#include "core/TypeIdentity.h"

class BuddyAbility;
class Character;
class Entity;
class GameEntity;

class BuddyControl {
 public:
  virtual ~BuddyControl() = default;

  // The level's buddies made ready after the managers' post-initialisation, and their per-frame
  // update.
  virtual void PrepareBuddies() = 0;
  virtual void UpdateBuddies(std::uint32_t ms) = 0;
  // The buddy entities of the assigned team slots are activated (a run's character is placed).
  virtual void ActivateTeamBuddies() = 0;
  // The active buddies follow the character again, or are detached from it (a rail or terrain ride,
  // the flying bonus level).
  virtual void SetBuddiesFollowing(bool following) = 0;
  // The class of the buddies' clones, whose bodies the triggers naming buddy clones take (null: no
  // clone is recognised).
  virtual kiv::TypeId BuddyCloneType() const = 0;

  // An active buddy ability of the type whose effect fires now ("LastDash" 18, which starts when it
  // fires, "ContinueWhenDefeated" 20, the rings kept on a hit).
  virtual bool IsAbilityEffective(std::int32_t abilityType) = 0;
  // The buddies' shield ("DealDamageInsteadOfBeingDamaged") takes the contact of the character with
  // that entity (an enemy is defeated, a breakable broken); false when it does not.
  virtual bool TryShield(Character& character, GameEntity* entity) = 0;
  // The first active buddy ability of the type (5 "ProduceMagnetEffectFromJumpPanel", 7
  // "ProduceMagnetEffectFromJumpPanelAndCannon"), whether its effect fires and its effect's
  // description; false when no active buddy has one.
  virtual bool ActiveAbility(std::int32_t abilityType, GameEntity*& ability, bool& effectActive, Entity*& effect) = 0;
  // The magnet effect of the buddy ability that goes with a launch shows on the character; off, it
  // leaves the character and one use of the ability's effect ends.
  virtual void ShowMagnetEffect(GameEntity* buddyAbility, bool on) = 0;
  // The active "IncreaseMagnetRadius" ability: false when no active buddy has one; otherwise true,
  // with its gain when its effect fires (0 when not) and how to use one charge of that very ability
  // (the magnets may outlive the ability: the charge then does nothing).
  virtual bool MagnetRadiusAbility(float& bonus, std::function<void()>& useCharge) = 0;
  // The run's time ran out: a running last dash ends and decides what follows; false when none runs.
  virtual bool EndRunningLastDash() = 0;

  // An active buddy ability of the type whose effect triggers now lengthens a booster by its
  // duration value (seconds); null when there is none or it does not trigger.
  virtual BuddyAbility* LengthenBooster(std::int32_t abilityType, float& seconds) = 0;
  // A booster that a buddy ability lengthened has ended.
  virtual void ReleaseBuddyAbility(BuddyAbility* ability) = 0;
};

// The buddies left out. The first call says so in the log ("no buddy service: buddies off"), once per
// object.
class NullBuddyControl : public BuddyControl {
 public:
  void PrepareBuddies() override { Absent(); }
  void UpdateBuddies(std::uint32_t) override { Absent(); }
  void ActivateTeamBuddies() override { Absent(); }
  void SetBuddiesFollowing(bool) override { Absent(); }
  kiv::TypeId BuddyCloneType() const override {
    Absent();
    return nullptr;
  }
  bool IsAbilityEffective(std::int32_t) override { return Absent(); }
  bool TryShield(Character&, GameEntity*) override { return Absent(); }
  bool ActiveAbility(std::int32_t, GameEntity*&, bool&, Entity*&) override { return Absent(); }
  void ShowMagnetEffect(GameEntity*, bool) override { Absent(); }
  bool MagnetRadiusAbility(float&, std::function<void()>&) override { return Absent(); }
  bool EndRunningLastDash() override { return Absent(); }
  BuddyAbility* LengthenBooster(std::int32_t, float&) override {
    Absent();
    return nullptr;
  }
  void ReleaseBuddyAbility(BuddyAbility*) override { Absent(); }

 private:
  // Logs the absence the first time; always false.
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
