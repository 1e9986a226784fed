#pragma once
// GameModesHooks: what the game mode asks of the libraries above it: the level generator and camera
// at the run's start and the buddies' last dash (the screens and the game are the level's roles).
// Each library installs its part at start (the game installs every part; tests their own fakes). A
// hook left empty leaves its step out.
#include <functional>

struct GameModesHooks {
  // Buddies: when an active buddy's last dash (ability type 18) is running, it ends the dash and
  // decides what follows; false when there is none running.
  std::function<bool()> endRunningLastDash;

  // The process-wide hooks.
  static GameModesHooks& Instance();
};
