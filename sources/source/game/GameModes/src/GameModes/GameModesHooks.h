#pragma once
// GameModesHooks: what the game mode asks of the libraries above it: the screens and pop-ups of
// the end of a run (game states), the Game's overlay pause and the buddies' last dash. Each library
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
  // Buddies: when an active buddy's last dash (ability type 18) is running, it ends the dash and
  // decides what follows; false when there is none running.
  std::function<bool()> endRunningLastDash;

  // The process-wide hooks.
  static GameModesHooks& Instance();
};
