#pragma once
// What the loading screen asks of the game above it; the game installs it at its start. A hook left
// empty leaves its step out.
#include <functional>
#include <memory>

class GameLevel;

struct LoadingHooks {
  // Ends the level the game holds and resets the per-level classes before a new level is made.
  std::function<void()> resetClasses;
  // The game holds the new level from now on (it ends it with the next reset).
  std::function<void(std::unique_ptr<GameLevel> level)> holdLevel;

  // The process-wide hooks.
  static LoadingHooks& Instance();
};
