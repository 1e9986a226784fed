#pragma once
// CharactersHooks: what the main character and its manager ask of the game libraries above the
// characters (game states, buddies; the boosters, the HUD and the run's rules are the level's
// roles). Each library installs its part at start (the game installs every part; tests their own
// fakes). A hook left empty leaves its step out.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/TypeIdentity.h"

class Character;
class GameEntity;
class ScreenBase;

// A revive offer as the main-character manager builds it for the revive pop-up.
struct ReviveOffer {
  // 0 died, 1 time ran out, 2 time ran out with a death pending; 3 and 4 the not-enough forms of a
  // death and of a time-out.
  std::int32_t kind = 0;
  std::int32_t price = 0;
  std::string title;  // a text key ("$STR_…")
  std::string body;   // the text shown
  std::int32_t priority = 0;
  std::int32_t layer = 2;
};

struct CharactersHooks {
  // Game states: opens the revive pop-up through the pop-up gate.
  std::function<void(const ReviveOffer& offer)> openRevivePopUp;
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
  // Game states: the result screen of a finished run, with the win's tap flag.
  std::function<std::shared_ptr<ScreenBase>(bool tapped)> makeResultScreen;

  // The process-wide hooks.
  static CharactersHooks& Instance();
};
