#pragma once
// HudControl: what the level and the libraries under the HUD ask of the run's HUD: the HUD of a
// run's game mode, the booster buttons and timer, the end fade, the boss bar. The GUI library serves it; the level
// receives it at its construction (GameLevel::Hud) and the booster manager at its own. A game
// composed without the HUD hands out a NullHudControl, which says so once in the log and shows
// nothing.
#include <atomic>
#include <cstdint>
#include <memory>

#include "GameLevel/LevelGameMode.h"
#include "GameLevel/LevelServices.h"

class HudControl {
 public:
  virtual ~HudControl() = default;

  // The HUD of a run's game mode, made when the run starts (null: the run has none); it reaches the
  // screens and the game through the services of the level that runs it.
  virtual std::unique_ptr<LevelGameModeGui> MakeGameModeGui(LevelGameMode& mode, const LevelServices& services) = 0;
  // The booster buttons show the equipped counts and whether they may be pressed.
  virtual void RefreshBoosterButtons() = 0;
  // The booster buttons refreshed with boosters allowed or not.
  virtual void UpdateBoosterButtons(bool allowed) = 0;
  // The booster timer shown or hidden; placed at a world position with its progress (0..1).
  virtual void SetBoosterTimerVisible(bool visible) = 0;
  virtual void SetBoosterTimer(const float position[3], float progress) = 0;
  // The end fade starts with slow motion; whether it is fully opaque.
  virtual void BeginEndFade() = 0;
  virtual bool IsFadeOpaque() const = 0;
  // The boss's health changed: the run's boss bar is built anew with the health left of the boss's
  // lives (its mission's health).
  virtual void ShowBossHealth(std::uint32_t health, std::uint32_t lives) = 0;
};

// The HUD left out: no run has a HUD, and the fade is never opaque. The first call says so in the
// log ("no HUD service: HUD off"), once per object.
class NullHudControl : public HudControl {
 public:
  std::unique_ptr<LevelGameModeGui> MakeGameModeGui(LevelGameMode&, const LevelServices&) override {
    Absent();
    return nullptr;
  }
  void RefreshBoosterButtons() override { Absent(); }
  void UpdateBoosterButtons(bool) override { Absent(); }
  void SetBoosterTimerVisible(bool) override { Absent(); }
  void SetBoosterTimer(const float[3], float) override { Absent(); }
  void BeginEndFade() override { Absent(); }
  bool IsFadeOpaque() const override {
    Absent();
    return false;
  }
  void ShowBossHealth(std::uint32_t, std::uint32_t) override { Absent(); }

 private:
  void Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
