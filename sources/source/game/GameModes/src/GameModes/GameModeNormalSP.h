#pragma once
// The rules of one run. GameMode is the base the level's run holder drives (made, Begin at once,
// Update every frame, Start after the first Update); GameModeSP marks the single-player modes;
// GameModeNormalSP is the one the level makes: the optional countdown with its grace time and freeze
// tokens, the conditions that end the run, and what follows its end (the end fade, the result
// screen, the fly bonus level, the tutorial's closing pop-up).
//
// The run ends by reason: 0 objective met (also the value while nothing is pending), 1 finish line,
// 2 death, 3 revive declined. Level scripts, the boss and the revive pop-up write endReason (and may
// set the state back to Running) so that the next Update ends the run.
#include <cstdint>
#include <memory>
#include <set>

#include "GameLevel/LevelGameMode.h"
#include "core/Signal.h"
#include "core/TypeIdentity.h"

class GameLevel;

class GameMode : public LevelGameMode {
  DECLARE_ROOT_TYPE_IDENTITY(GameMode, "GameMode")
 public:
  static constexpr std::int32_t kCountdownMs = 15000;

  // Adds itself to the level's listeners.
  explicit GameMode(GameLevel& level);
  // Sets the profile manager's game-mode flag and leaves the level's listeners.
  ~GameMode() override;
  GameMode(const GameMode&) = delete;
  GameMode& operator=(const GameMode&) = delete;

  // OnBegin, then the level's HUD (none yet when the HUD comes after).
  void Begin() override;
  // The countdown, while IsCountdownActive.
  void Update(std::uint32_t ms) override;
  // Marks the run started and clears the profile manager's game-mode flag.
  void Start() override;
  void Stop() override {}
  virtual bool IsRunning() const { return started; }
  virtual bool IsCountdownActive() const { return false; }
  bool IsCountdownExpired() const { return countdownExpired; }
  std::int32_t GetCountdownMs() const { return countdownMs; }
  virtual bool IsEnded() const { return false; }
  bool IsTimeUp() const { return IsCountdownExpired(); }
  virtual void OnBegin() {}

  GameLevel& Level() const { return level_; }

  bool started = false;
  bool countdownExpired = false;
  std::int32_t countdownMs = kCountdownMs;
  LevelGameModeGui* hud = nullptr;  // the level's HUD, not owned

 private:
  GameLevel& level_;
};

class GameModeSP : public GameMode {
  DECLARE_TYPE_IDENTITY(GameModeSP, "GameModeSP", GameMode)
 public:
  using GameMode::GameMode;
};

class GameModeNormalSP : public GameModeSP {
  DECLARE_TYPE_IDENTITY(GameModeNormalSP, "GameModeNormalSP", GameModeSP)
 public:
  enum RunState : std::int32_t { kIdle = 0, kRunning = 1, kEnded = 2 };
  enum EndReason : std::int32_t { kObjectiveMet = 0, kFinishLine = 1, kDeath = 2, kReviveDeclined = 3 };
  static constexpr std::uint32_t kGraceMs = 3000;

  // Becomes the process-wide game mode.
  explicit GameModeNormalSP(GameLevel& level);
  ~GameModeNormalSP() override;
  // The game mode of the current run, or null.
  static GameModeNormalSP* Instance();

  void Begin() override;
  void Update(std::uint32_t ms) override;
  // The run starts: Running, the run statistics cleared and counting, the goals' time limit. A level
  // without a main character starts no run (an error line; the state stays Idle).
  void Start() override;
  bool IsRunning() const override { return state == kRunning; }
  bool IsEnded() const override { return state == kEnded; }

  // Ends the run with a reason; goalsMet says the star goals were met.
  void EndRun(bool goalsMet, std::int32_t reason);
  // Freeze tokens: while one is held the countdown stands still.
  std::int32_t AddTimerFreeze();
  void RemoveTimerFreeze(std::int32_t token) { freezeTokens.erase(token); }
  bool IsFrozenByOthers(std::int32_t token) const;
  // The main character is shown again and the level's camera stack leaves its gameplay freeze.
  void ResumeAfterRevive();
  // A revive after the time ran out: the time the online configuration gives back.
  void RestoreTimeAfterRevive();

  std::shared_ptr<kiv::Signal<>> lastRoadSignPassed = std::make_shared<kiv::Signal<>>();
  std::shared_ptr<kiv::Signal<>> runOver = std::make_shared<kiv::Signal<>>();
  std::set<std::int32_t> freezeTokens;
  std::uint32_t graceMs = 0;
  bool timerEnabled = true;
  bool timerPaused = false;
  // Set when the boss starts dying.
  bool bossDefeated = false;
  std::int32_t remainingMs = 0;
  std::int32_t elapsedMs = 0;
  std::int32_t state = kIdle;
  std::int32_t endReason = kObjectiveMet;
  bool endFadePending = false;
  float timeLimitS = 0.0f;

 private:
  // The run's mission type (the current level definition's; Finite without one).
  static std::int32_t MissionType();
  static bool HasCountdown();
  void StartEndFade();
};
