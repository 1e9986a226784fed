#pragma once
// CharactersHooks: what the main character and its manager ask of the game libraries above the
// characters (game modes, buddies; the boosters, the HUD and the screens are the level's roles).
// Each library installs its part at start (the game installs every part; tests their own fakes). A
// hook left empty leaves its step out.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/TypeIdentity.h"

class Character;
class GameEntity;

struct CharactersHooks {
  // Game modes: the in-run game mode has an end of the run pending (its endReason is not 0).
  std::function<bool()> runEndPending;
  // Game modes: the running mini-game is the flying bonus level.
  std::function<bool()> flyBonusLevelRunning;
  // Game modes: the side-box camera of the level's camera manager stops following (both of its
  // follow flags cleared).
  std::function<void()> stopSideCameraFollow;
  // Game modes: the end of the run after a declined revive offer of that kind (3 and 4 included):
  // kinds 1, 2 and 4 end it as a declined revive, 0 and 3 as a death.
  std::function<void(std::int32_t kind)> declineRevive;
  // Buddies: the buddy entities of the assigned team slots are activated.
  std::function<void()> activateTeamBuddies;

  // Game modes: a countdown freeze token of the in-run game mode (the countdown stands still while
  // one is held), and its release. Without a game mode no token (0) is handed out.
  std::function<std::int32_t()> addTimerFreeze;
  std::function<void(std::int32_t token)> removeTimerFreeze;
  // Game modes: a priority level of the level's camera manager is enabled; switched on or off with
  // a blend in milliseconds.
  std::function<bool(std::int32_t level)> isLevelCameraEnabled;
  std::function<void(std::int32_t level, bool enabled, std::int32_t blendMs)> setLevelCamera;
  // Game modes: the mini-games manager starts the flying bonus level.
  std::function<void()> startFlyBonusLevel;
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
  // Game modes: the mini-games manager's fade screen is hidden.
  std::function<void()> hideMiniGameFade;
  // Game modes: the running mini-game is in its running state (2).
  std::function<bool()> miniGameRunning;
  // Game modes: the side-view camera of the level's gameplay camera drops the follow smoothing in
  // progress and starts the next from where it stands.
  std::function<void()> resetSideCameraFollow;

  // The process-wide hooks.
  static CharactersHooks& Instance();
};
