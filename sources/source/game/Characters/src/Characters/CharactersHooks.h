#pragma once
// CharactersHooks: what the main character and its manager ask of the game libraries above the
// characters (game modes, buddies; the boosters, the HUD and the screens are the level's roles).
// characters (game states, buddies; the boosters, the HUD and the run's rules are the level's
// roles). Each library installs its part at start (the game installs every part; tests their own
// fakes). A hook left empty leaves its step out.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/TypeIdentity.h"

class Character;
class GameEntity;

struct CharactersHooks {
  // Buddies: the buddy entities of the assigned team slots are activated.
  std::function<void()> activateTeamBuddies;
  // Buddies: an active buddy ability of that type whose effect is on ("LastDash" 18,
  // "ContinueWhenDefeated" 20).
  std::function<bool(std::int32_t buddyAbilityType)> buddyAbilityEffective;
  // Buddies: the active buddies follow the character again, or are detached from it (a rail or
  // terrain ride).
  std::function<void(bool following)> setBuddiesFollowing;
  // Buddies: the class of the buddies' clones, whose bodies the triggers naming buddy clones take
  // (null: no clone is recognised).
  kiv::TypeId buddyCloneType = nullptr;
  // Buddies: the buddies' shield ("DealDamageInsteadOfBeingDamaged") takes the contact with that
  // entity (an enemy is defeated, a breakable broken); false when it does not.
  std::function<bool(Character& character, GameEntity* entity)> tryShield;
  // Buddies: the magnet effect of the buddy ability that goes with a launch shows on the character;
  // off, one use of the ability's effect ends and the magnet effect leaves the character.
  std::function<void(GameEntity* buddyAbility, bool on)> showBuddyMagnetEffect;

  // The process-wide hooks.
  static CharactersHooks& Instance();
};
