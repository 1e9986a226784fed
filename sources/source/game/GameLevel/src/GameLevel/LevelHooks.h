#pragma once
// LevelHooks: what the level asks of the game libraries above it that have no role of their own
// yet. The level's library sits below the characters and game modes, so each of them installs its
// part here at start (the game installs every part; tests through testkit's LevelHarness). A hook
// left empty leaves its step out.
#include <cstdint>
#include <functional>
#include <memory>

class GameLevel;
class LevelCameraObserver;
class LevelGameMode;

struct LevelHooks {

  // The main character's x, the level's tracked x when no camera tracks one; false when there is
  // none.
  std::function<bool(float& x)> mainCharacterX;


  // The process-wide hooks.
  static LevelHooks& Instance();
};
