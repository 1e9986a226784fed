#pragma once
// HudHooks: what the HUD asks of the libraries above it: the game-mode slot, the running
// character's team and type (the roster) and bonus effect, and the boss's health (the boss fight);
// the screens and the game's speed and sounds are the level's roles. The game installs every part at start; tests
// install their own. A hook left empty leaves its step out.
// type (the roster) and the level's sounds. The game installs every part at start; tests install
// their own. A hook left empty leaves its step out.
#include <cstdint>
#include <functional>

struct HudHooks {
  // The roster: the running character's id, team and type (empty: the current id, team 0, type id
  // modulo 3).
  std::function<void(std::int32_t& id, std::int32_t& team, std::int32_t& type)> mainCharacter;
  // The character's bonus effect, started and stopped with the end fade.
  std::function<void()> startBonusEffect;
  std::function<void()> stopBonusEffect;

  // The process-wide hooks.
  static HudHooks& Instance();
};
