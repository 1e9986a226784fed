#pragma once
// HudHooks: what the HUD asks of the libraries above it and of the Game: the pause menu (game
// states), the Game's time scale and its acceptance of changes, the boss's health (the boss fight)
// and the level's sounds (the running character is the characters library's, below the HUD). The game installs
// every part at start; tests install their own. A hook left empty leaves its step out.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/KivString.h"

class ScreenBase;

struct HudHooks {
  // Game states: a new pause menu that writes its result into the given holder.
  std::function<std::shared_ptr<ScreenBase>(std::shared_ptr<std::int32_t> result)> makePauseMenu;
  // The Game: its current time scale; a ramp toward target over durationMs (start: the value it
  // takes at once, 0 for none; ignored unless force or accepted); whether it accepts changes.
  std::function<float()> timeScale;
  std::function<void(std::int32_t durationMs, bool force, float target, float start)> setTimeScale;
  std::function<bool()> acceptsTimeScale;
  std::function<void(bool accepts)> setAcceptsTimeScale;
  // Whether the level's game-mode slot is enabled (true while empty).
  std::function<bool()> gameModeSlotEnabled;
  // The boss fight: the boss's full health and the health it has left; false when no boss fights.
  std::function<bool(std::uint32_t& full, std::uint32_t& left)> bossHealth;
  // The level's sounds: plays a sound by name (the empty name plays nothing).
  std::function<void(const kiv::String& name)> playSound;

  // The process-wide hooks.
  static HudHooks& Instance();
};
