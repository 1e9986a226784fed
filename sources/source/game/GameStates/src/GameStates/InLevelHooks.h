#pragma once
// InLevelHooks: what the in-run screens change of the game above them: its in-level pause (while
// set, the game's clock and the engine's unpaused clocks stand still and the level holds its run),
// the restart of the current mission's level on the game's next frame, and the game speed that the
// countdown sets to normal and puts back. The game installs its hooks for its whole life; without
// them the absent hooks log once, keep no pause, restart nothing and leave the speed alone.
#include <cstdint>

// The game's speed override as the countdown saves and restores it.
struct TimeScaleState {
  bool overrideAllowed = true;  // the game takes speed changes that are not forced
  std::int32_t durationMs = 0;  // the ramp's length
  float target = 1.0f;
  float current = 1.0f;
};

class InLevelHooks {
 public:
  virtual ~InLevelHooks() = default;
  virtual bool IsLevelPaused() const = 0;
  virtual void SetLevelPaused(bool paused) = 0;
  // The game's next frame replaces the screens of layer 0 by the loading screen of the current
  // mission's level.
  virtual void RequestRestart() = 0;
  virtual TimeScaleState GetTimeScale() const = 0;
  // Sets whether overrides are taken, then forces the ramp of the state (from current to target).
  virtual void SetTimeScale(const TimeScaleState& state) = 0;

  // The game's hooks (null: the absent ones).
  static void Install(InLevelHooks* hooks);
  static InLevelHooks& Get();
};

// Sets or clears the in-level pause when it differs and copies it into the run's HUD (its pause
// mark); nothing when it already has that value.
void SetLevelPause(bool paused);
