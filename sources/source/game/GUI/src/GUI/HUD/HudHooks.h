#pragma once
// HudHooks: what the HUD asks of the libraries above it: the game-mode slot, the running
// character's team and type (the roster) and bonus effect, and the boss's health (the boss fight);
// the screens and the game's speed and sounds are the level's roles. The game installs every part at start; tests
// install their own. A hook left empty leaves its step out.
#include <cstdint>
#include <functional>

struct HudHooks {
  // Whether the level's game-mode slot is enabled (true while empty).
  std::function<bool()> gameModeSlotEnabled;
  // The roster: the running character's id, team and type (empty: the current id, team 0, type id
  // modulo 3).
  std::function<void(std::int32_t& id, std::int32_t& team, std::int32_t& type)> mainCharacter;
  // The boss fight: the boss's full health and the health it has left; false when no boss fights.
  std::function<bool(std::uint32_t& full, std::uint32_t& left)> bossHealth;
  // The character's bonus effect, started and stopped with the end fade.
  std::function<void()> startBonusEffect;
  std::function<void()> stopBonusEffect;

  // The process-wide hooks.
  static HudHooks& Instance();
};
