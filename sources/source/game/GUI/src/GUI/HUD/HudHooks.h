#pragma once
// HudHooks: what the HUD asks of the libraries above it: the game-mode slot, the running
// character's team and type (the roster) and bonus effect, and the boss's health (the boss fight);
// the screens and the game's speed and sounds are the level's roles. The game installs every part at start; tests
// install their own. A hook left empty leaves its step out.
// type (the roster) and the level's sounds. The game installs every part at start; tests install
// their own. A hook left empty leaves its step out.
// states), the Game's time scale and its acceptance of changes, the boss's health (the boss fight)
// and the level's sounds (the running character is the characters library's, below the HUD). The game installs
#include <cstdint>
#include <functional>

struct HudHooks {

  // The process-wide hooks.
  static HudHooks& Instance();
};
