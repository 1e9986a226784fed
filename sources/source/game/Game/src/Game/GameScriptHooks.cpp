#include "Game/GameScriptHooks.h"

#include "Game/Game.h"
#include "GameStates/AppModeFlags.h"
#include "ScriptApi/ScriptApiHooks.h"

void InstallGameScriptHooks() {
  ScriptApiHooks& hooks = ScriptApiHooks::Instance();
  // A ramp counts only while it runs: one that never started keeps its elapsed time at 0 for ever,
  // and a script waiting for the speed to settle would never go on.
  hooks.isTimeSpeedChanging = [] {
    const Game* game = Game::Instance();
    if (!game) return false;
    const TimeScaleRamp& ramp = game->timeScaleRamp;
    return game->timeScaleTween.running || (ramp.active && ramp.elapsed < ramp.End());
  };
  // Slow motion sets the ramp's scales only; "_StopSlowMotion" starts the ramp back to speed 1.
  hooks.setSlowMotionScale = [](float scale) {
    if (Game* game = Game::Instance()) game->timeScaleRamp.base = game->timeScaleRamp.target = scale;
  };
  hooks.stopSlowMotion = [](std::int32_t transitionMs) {
    Game* game = Game::Instance();
    if (!game) return;
    TimeScaleRamp& ramp = game->timeScaleRamp;
    ramp.rampIn = ramp.rampOut = transitionMs;
    ramp.hold = -1;
    ramp.elapsed = 0;
    ramp.base = ramp.current = ramp.target = 1.0f;
    ramp.active = true;
  };
  hooks.timeOverride = [](float scale, std::uint32_t durationMs) {
    if (Game* game = Game::Instance()) game->SetTimeScale(static_cast<std::int32_t>(durationMs), false, scale, 0.0f);
  };
  hooks.setCinematic = [](bool on) {
    if (Game* game = Game::Instance()) game->SetAppModeFlag(AppModeFlag::kCinematic, on);
  };
}
