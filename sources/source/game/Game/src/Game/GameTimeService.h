#pragma once
// GameTimeService: the game's side of GameTime, over one Game: its speed (the tween of screens and
// the HUD, the ramp of the scripts' slow motion) and whether it accepts changes, the level's sounds
// through the sound manager, the cinematic flag, the save reset a gift asks for, and the level the
// loading screen makes. The game makes one for itself and hands it to its composition. The game
// has no overlay pause yet: setting it changes nothing. It is also the in-run screens' hooks: the
// game's in-level pause, the restart request and the speed the countdown saves and restores.
#include "GameLevel/GameTime.h"
#include "GameStates/InLevelHooks.h"

class Game;

class GameTimeService : public GameTime, public InLevelHooks {
 public:
  // The game outlives the service.
  explicit GameTimeService(Game& game) : game_(game) {}

  float TimeScale() const override;
  void SetTimeScale(std::int32_t durationMs, bool force, float target, float start) override;
  bool AcceptsTimeScale() const override;
  void SetAcceptsTimeScale(bool accepts) override;
  void PlaySound(const kiv::String& name) override;
  bool IsTimeSpeedChanging() const override;
  void SetSlowMotionScale(float scale) override;
  void StopSlowMotion(std::int32_t transitionMs) override;
  void TimeOverride(float scale, std::uint32_t durationMs) override;
  void SetCinematic(bool on) override;
  void SetOverlayPause() override;
  void RequestSaveReset() override;
  bool TakeResetGiftFlag() override;
  bool ResetClasses() override;
  void HoldLevel(std::unique_ptr<GameLevel> level) override;

  bool IsLevelPaused() const override;
  void SetLevelPaused(bool paused) override;
  void RequestRestart() override;
  TimeScaleState GetTimeScale() const override;
  void SetTimeScale(const TimeScaleState& state) override;

 private:
  Game& game_;
};
