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

  // The main character's x; false when there is none.
  std::function<bool(float& x)> mainCharacterX;
  // The main character's position; false when there is none.
  std::function<bool(float position[3])> mainCharacterPosition;
  // The main character's current speed (the length of its velocity); false when there is none.
  std::function<bool(float& speed)> mainCharacterSpeed;
  // The main character's velocity (x is the run's forward direction); false when there is none.
  std::function<bool(float velocity[3])> mainCharacterVelocity;
  // The buddies manager: prepares the level's buddies after the managers' post-initialisation, and
  // its per-frame update.
  std::function<void()> prepareBuddies;
  std::function<void(std::uint32_t ms)> updateBuddies;
  // The main character placed at the start of the level.
  std::function<void()> placeMainCharacterAtStart;
  // The current chunk's showcase flag and whether it holds breakables, for the main character.
  std::function<void(bool wow)> setChunkWow;
  std::function<void(bool breakables)> setChunkHasBreakables;


  // The process-wide hooks.
  static LevelHooks& Instance();
};
