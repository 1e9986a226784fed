#pragma once
// GameModesHooks: what the game mode asks of the libraries above it: the level generator and camera
// at the run's start and the buddies' last dash (the screens and the game are the level's roles).
// Each library installs its part at start (the game installs every part; tests their own fakes). A
// hook left empty leaves its step out.
// the end of a run (game states) and the Game's overlay pause (the buddies' last dash is the level's
// BuddyControl). Each library
#include <functional>

struct GameModesHooks {

  // The process-wide hooks.
  static GameModesHooks& Instance();
};
