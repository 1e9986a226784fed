/*
 * Gives screens, scripts and level code one way to read and change the speed, pause and reset
 * state held in Game. Speed has two sources there: a tween, set through Game::SetTimeScale, and a
 * ramp, whose fields are written directly. Pause, restart and save-reset requests only set flags
 * on Game, so their effect comes when those flags are read.
 */
#include "Game/GameTimeService.h"

#include <utility>

#include "Game/Game.h"
#include "GameLevel/GameLevel.h"
#include "GameStates/AppModeFlags.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"

float GameTimeService::TimeScale() const { return game_.CurrentTimeScale(); }

void GameTimeService::SetTimeScale(std::int32_t durationMs, bool force, float target, float start) {
  game_.SetTimeScale(durationMs, force, target, start);
}

bool GameTimeService::AcceptsTimeScale() const { return game_.timeScaleAllowed; }

void GameTimeService::SetAcceptsTimeScale(bool accepts) { game_.timeScaleAllowed = accepts; }

void GameTimeService::PlaySound(const kiv::String& name) {
  if (name.IsEmpty()) return;
  if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, name, nullptr, 0.0f);
}

// A ramp counts only while it runs: one that never started keeps its elapsed time at 0 for ever,
// and a script waiting for the speed to settle would never go on.
bool GameTimeService::IsTimeSpeedChanging() const {
  const TimeScaleRamp& ramp = game_.timeScaleRamp;
  return game_.timeScaleTween.running || (ramp.active && ramp.elapsed < ramp.End());
}

// Slow motion sets the ramp's scales only; "_StopSlowMotion" starts the ramp back to speed 1.
void GameTimeService::SetSlowMotionScale(float scale) { game_.timeScaleRamp.base = game_.timeScaleRamp.target = scale; }

// All three scales become 1 at once, yet IsTimeSpeedChanging reports true until the elapsed time,
// restarted at 0, reaches the ramp's end.
void GameTimeService::StopSlowMotion(std::int32_t transitionMs) {
  TimeScaleRamp& ramp = game_.timeScaleRamp;
  ramp.rampIn = ramp.rampOut = transitionMs;
  ramp.hold = -1;
  ramp.elapsed = 0;
  ramp.base = ramp.current = ramp.target = 1.0f;
  ramp.active = true;
}

// The duration must not exceed 2147483647 ms, or the cast to a signed value makes it negative.
void GameTimeService::TimeOverride(float scale, std::uint32_t durationMs) {
  game_.SetTimeScale(static_cast<std::int32_t>(durationMs), false, scale, 0.0f);
}

void GameTimeService::SetCinematic(bool on) { game_.SetAppModeFlag(AppModeFlag::kCinematic, on); }

// The game keeps no overlay pause yet.
void GameTimeService::SetOverlayPause() {}

void GameTimeService::RequestSaveReset() {
  game_.saveResetPending = true;
  game_.settingsResetPending = true;
  game_.giftRestorePending = true;
}

// Reading clears the flag: after one RequestSaveReset the first call returns true and later ones
// false, so a single caller gets the answer.
bool GameTimeService::TakeResetGiftFlag() { return std::exchange(game_.giftRestorePending, false); }

bool GameTimeService::ResetClasses() {
  game_.ResetClasses(false);
  return true;
}

void GameTimeService::HoldLevel(std::unique_ptr<GameLevel> level) { game_.SetLevel(std::move(level)); }

bool GameTimeService::IsLevelPaused() const { return game_.levelPaused; }

void GameTimeService::SetLevelPaused(bool paused) { game_.levelPaused = paused; }

void GameTimeService::RequestRestart() { game_.restartRequested = true; }

TimeScaleState GameTimeService::GetTimeScale() const {
  const SmoothValue& tween = game_.timeScaleTween;
  return {game_.timeScaleAllowed, tween.duration, tween.target, tween.current};
}

void GameTimeService::SetTimeScale(const TimeScaleState& state) {
  game_.timeScaleAllowed = state.overrideAllowed;
  game_.SetTimeScale(state.durationMs, true, state.target, state.current);
}
