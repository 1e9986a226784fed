#pragma once
// CharactersHooks: what the main character and its manager ask of the game libraries above the
// characters (game modes, game states; the boosters, the buddies and the HUD are the level's roles).
// Each library installs its part at start (the game installs every part; tests their own fakes). A
// hook left empty leaves its step out.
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
  // Game states: opens the revive pop-up through the pop-up gate.
  std::function<void(const ReviveOffer& offer)> openRevivePopUp;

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
  // Game states: the result screen of a finished run, with the win's tap flag.
  std::function<std::shared_ptr<ScreenBase>(bool tapped)> makeResultScreen;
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
