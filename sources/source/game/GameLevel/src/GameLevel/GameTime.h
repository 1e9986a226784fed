#pragma once
// GameTime: what the libraries under the game ask of the game itself: its speed (the HUD's end
// fade, the scripts' slow motion and time override) and whether it accepts speed changes, the
// level's sounds, the cinematic flag, the overlay pause, the save reset a gift asks for, and the
// level the loading screen hands it. The game serves it; the level holds it from its construction
// (GameLevel::Time), the run's HUD and the loading screen take the level's, and the gift
// processing is handed it. A game composed without it hands out a NullGameTime, which says so once
// in the log and answers as a game at normal speed that holds no level.
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/KivString.h"

class GameLevel;

class GameTime {
 public:
  virtual ~GameTime() = default;

  // The current speed; a ramp toward target over durationMs (start: the value it takes at once, 0
  // for none; ignored unless force or the game accepts changes); whether it accepts changes.
  virtual float TimeScale() const = 0;
  virtual void SetTimeScale(std::int32_t durationMs, bool force, float target, float start) = 0;
  virtual bool AcceptsTimeScale() const = 0;
  virtual void SetAcceptsTimeScale(bool accepts) = 0;
  // Plays one of the level's sounds by name (the empty name plays nothing).
  virtual void PlaySound(const kiv::String& name) = 0;
  // The scripts' speed: whether the speed tween runs or the ramp has not reached its end; the slow
  // motion's scale (base and target of the ramp, which does not start); the ramp back to 1 over the
  // transition; the tween to a scale over a duration, while the game accepts speed changes.
  virtual bool IsTimeSpeedChanging() const = 0;
  virtual void SetSlowMotionScale(float scale) = 0;
  virtual void StopSlowMotion(std::int32_t transitionMs) = 0;
  virtual void TimeOverride(float scale, std::uint32_t durationMs) = 0;
  // The cinematic flag, and with it the application mode.
  virtual void SetCinematic(bool on) = 0;
  // The overlay pause (the running count of seconds stops), set when it is not.
  virtual void SetOverlayPause() = 0;
  // A gift's save reset (reset pending, full reset) with the gift pop-up after it; the flag that asks
  // for that pop-up, taken: true when it was set.
  virtual void RequestSaveReset() = 0;
  virtual bool TakeResetGiftFlag() = 0;
  // Before a new level is made: the level the game holds ends and the per-level classes reset;
  // false when no game holds levels (nothing is reset, and no level can be loaded).
  virtual bool ResetClasses() = 0;
  // The game holds the new level from now on (it ends it with the next reset).
  virtual void HoldLevel(std::unique_ptr<GameLevel> level) = 0;
};

// The game left out: the speed stays 1 and changes are accepted but go nowhere, no sound plays, no
// reset is asked for and no level is held. The first call says so in the log ("no game time
// service: game time off"), once per object.
class NullGameTime : public GameTime {
 public:
  float TimeScale() const override {
    Absent();
    return 1.0f;
  }
  void SetTimeScale(std::int32_t, bool, float, float) override { Absent(); }
  bool AcceptsTimeScale() const override {
    Absent();
    return true;
  }
  void SetAcceptsTimeScale(bool) override { Absent(); }
  void PlaySound(const kiv::String&) override { Absent(); }
  bool IsTimeSpeedChanging() const override { return Absent(); }
  void SetSlowMotionScale(float) override { Absent(); }
  void StopSlowMotion(std::int32_t) override { Absent(); }
  void TimeOverride(float, std::uint32_t) override { Absent(); }
  void SetCinematic(bool) override { Absent(); }
  void SetOverlayPause() override { Absent(); }
  void RequestSaveReset() override { Absent(); }
  bool TakeResetGiftFlag() override { return Absent(); }
  bool ResetClasses() override { return Absent(); }
  // The level is not held: it ends here.
  void HoldLevel(std::unique_ptr<GameLevel> level) override;

 private:
  // Logs the absence the first time; always false.
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
