#pragma once
// GameModesHooks: what the game mode asks of the libraries above it: the screens and pop-ups of
// the end of a run (game states) and the Game's overlay pause (the buddies' last dash is the level's
// BuddyControl). Each library
// installs its part at start (the game installs every part; tests their own fakes). A hook left
// empty leaves its step out.
#include <functional>
#include <memory>

class ScreenBase;

struct GameModesHooks {
  // Game states: a new result screen (its construction flag clear), pushed at once onto the screen
  // stack's queue by the game mode.
  std::function<std::shared_ptr<ScreenBase>()> makeResultScreen;
  // Pop-ups: a new end-of-basic-flow tutorial pop-up, opened through the pop-up gate.
  std::function<std::shared_ptr<ScreenBase>()> makeTutorialBasicFlowPopUp;
  // The Game: sets its overlay-pause flag when it is not set (its running count of seconds stops).
  std::function<void()> setOverlayPause;
  // The level's run start, after the run statistics are cleared and counting: the level generator's
  // per-run state is reset and the level's gameplay camera becomes the active one. Empty until the
  // generator's per-run state and the camera priority levels exist.
  std::function<void()> resetRunGenerator;
  std::function<void()> activateGameplayCamera;

  // The process-wide hooks.
  static GameModesHooks& Instance();
};
