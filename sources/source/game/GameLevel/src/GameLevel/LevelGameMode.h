#pragma once
// LevelGameMode: the rules of one run as the level's run holder drives them. The game-mode library
// makes it (RunMode::MakeGameMode); it adds itself to the level's listeners when it is made.
#include <cstdint>

#include "GameLevel/LevelListener.h"
#include "core/KivString.h"
#include "core/Signal.h"

class LevelGameMode : public LevelListener {
 public:
  ~LevelGameMode() override = default;
  // Right after the game mode is made.
  virtual void Begin() = 0;
  // One frame of ms milliseconds.
  virtual void Update(std::uint32_t ms) = 0;
  // Once, after the first update of the run.
  virtual void Start() = 0;
  // Before the run holder deletes it.
  virtual void Stop() = 0;
};

// The HUD of a run's game mode, made for it when the run starts (HudControl::MakeGameModeGui).
class LevelGameModeGui {
 public:
  virtual ~LevelGameModeGui() = default;
  // Right after it is made: the drawing side of the game mode is made and the HUD runs a first
  // update of 0 ms; nothing here.
  virtual void CreateRenderer() {}
  // Before the level deletes it: the drawing side is deleted and the HUD leaves its GUI layer;
  // nothing here.
  virtual void DestroyRenderer() {}
  // Every frame, also while an in-level screen is open.
  virtual void Update(std::uint32_t ms) = 0;
  // Draws the HUD over the level's frame (the level render calls it while no in-level screen is
  // open); nothing here.
  virtual void Render() {}
  // The widgets show the run's figures anew (a total changed); nothing here.
  virtual void RefreshWidgets() {}
  // What the game mode drives. The run's timer: its root shown or hidden, and its display value
  // (milliseconds) with its frozen look.
  virtual void ShowTimer(bool /*shown*/) {}
  virtual void SetTimer(std::int32_t /*displayMs*/, bool /*frozen*/) {}
  // The timer's red blink sequence is paused with the game's overlay pause.
  virtual void PauseTimerBlink(bool /*paused*/) {}
  // The end-of-run fade: started, and whether the fade screen has become opaque.
  virtual void BeginEndFade() {}
  virtual bool IsFadeOpaque() const { return false; }
  // Raised when the player touches the action area; gimmicks that wait for a touch connect to it.
  // Null for a HUD without one.
  virtual kiv::Signal<>* GetActionSignal() { return nullptr; }
  // What the level scripts drive: the HUD shown or hidden (the HUD's second flag: its pause button); the state label's
  // text, the lap counter (lap of laps) and the label's animation run again from its start; the
  // count the skill-activation widget shows.
  virtual void SetHudVisible(bool /*visible*/, bool /*immediate*/) {}
  virtual void SetStateLabel(const kiv::String& /*text*/) {}
  virtual void SetLapText(std::int32_t /*lap*/, std::int32_t /*laps*/) {}
  virtual void RestartStateLabelAnimation() {}
  virtual void ShowSkillActivation(std::uint32_t /*count*/) {}
  // A checkpoint post moved the carried rings into the ring bank: the bank is marked banked (before
  // the statistic changes), then its counter shows the bank's new total.
  virtual void MarkRingsBanked() {}
  virtual void SetRingsBank(std::int32_t /*rings*/) {}
  // The player pauses (the pause button, the Game going inactive, the gameplay screen): the pause
  // menu opens when the run allows it.
  virtual void RequestPause() {}
  // The end fade is called off (the fly bonus level): normal time again, the fade screen hidden.
  virtual void CancelEndFade() {}
  // The fly bonus level's HUD: the booster buttons and the goal bars shown or hidden; its set-up
  // hides the zero-rings frame and switches the rings label to its boosted form; the skill bar
  // with the bonus item widget shown or hidden; the mission-distance panel in its bonus form.
  virtual void ShowBoosterButtons(bool /*show*/) {}
  virtual void SetGoalBarsVisible(bool /*show*/) {}
  virtual void EnterFlyBonusLevel() {}
  virtual void SetSkillWidgetsVisible(bool /*show*/) {}
  virtual void EnterBonusDistanceMode() {}
  // The booster timer over the runner: shown or hidden (a mini-game hides it while it runs). A
  // timer that is not on screen is only ever shown.
  virtual void SetBoosterTimerVisible(bool /*show*/) {}
  // The boss's remaining lives of its life count changed: the HUD's boss bar is built anew.
  virtual void RebuildBossLifeBar(std::uint8_t /*remaining*/, std::uint8_t /*lives*/) {}
  // A star goal was completed during the run: its objective row (0..2) is announced in turn.
  virtual void QueueObjectiveRow(std::int32_t /*index*/) {}
};
