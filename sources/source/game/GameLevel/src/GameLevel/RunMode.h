#pragma once
// RunMode: what the level, its entities, the characters and the HUD ask of the rules of a run: the
// game mode a run is played by and the level's camera priority manager (both made for the level),
// the run's countdown and its end, the level's camera priority levels, the mini-games (the boss
// fight, the fly bonus level) and the goals manager's mode. The game-modes library serves it; the
// level holds it from its construction (GameLevel::Mode). A game composed without the game modes
// hands the level a NullRunMode, which says so once in the log and answers as a level without any:
// no game mode, no camera manager, no mini-game, no boss.
#include <atomic>
#include <cstdint>
#include <memory>

#include "GameLevel/LevelCameraObserver.h"
#include "GameLevel/LevelGameMode.h"

class BossEnemyEntity;
class GameLevel;

class RunMode {
 public:
  virtual ~RunMode() = default;

  // What the level makes with the game modes. The camera priority manager, made with the level (null:
  // the level has none); the game mode of a run, made when the run begins (null: the run has none;
  // a game mode adds itself to the level's listeners).
  virtual std::unique_ptr<LevelCameraObserver> MakeCameraObserver() = 0;
  virtual std::unique_ptr<LevelGameMode> MakeGameMode(GameLevel& level) = 0;
  // Whether the current mini-game (when any) lets the level draw its depth of field.
  virtual bool MiniGameAllowsDepthOfField() const = 0;

  // The run. Whether the game mode has an end of the run pending (its end reason set and not the
  // met objective).
  virtual bool RunEndPending() const = 0;
  // The end of the run after a declined revive offer of that kind: kinds 1, 2 and 4 end it as a
  // declined revive, 0 and 3 as a death.
  virtual void DeclineRevive(std::int32_t kind) = 0;
  // A countdown freeze token of the game mode (the countdown stands still while one is held), and its
  // release. Without a game mode no token (0) is handed out.
  virtual std::int32_t AddTimerFreeze() = 0;
  virtual void RemoveTimerFreeze(std::int32_t token) = 0;
  // The run's start, after the run statistics are cleared and counting: the level generator's per-run
  // state is reset and the level's gameplay camera becomes the active one.
  virtual void ResetRunGenerator() = 0;
  virtual void ActivateGameplayCamera() = 0;
  // Whether the level's game-mode slot is enabled (the pause menu opens only then).
  virtual bool GameModeSlotEnabled() const = 0;
  // The goals manager's mode value (no goals manager: 0).
  virtual std::int32_t GoalsMode() const = 0;

  // The camera priority levels. Whether a level is enabled; a level switched on or off with a blend
  // in milliseconds.
  virtual bool IsLevelCameraEnabled(std::int32_t level) const = 0;
  virtual void SetLevelCamera(std::int32_t level, bool enabled, std::int32_t blendMs) = 0;
  // The side-view gameplay camera stops following the runner (the revive flight takes over), or
  // drops the follow smoothing in progress and starts the next from where it stands.
  virtual void StopSideCameraFollow() = 0;
  virtual void ResetSideCameraFollow() = 0;

  // The mini-games. The running one's state (false when none runs); whether it is in its running
  // state (2); whether it is the fly bonus level.
  virtual bool MiniGameState(std::int32_t& state) const = 0;
  virtual bool MiniGameRunning() const = 0;
  virtual bool FlyBonusLevelRunning() const = 0;
  // The fly bonus level is started; the mini-games' fade screen is hidden.
  virtual void StartFlyBonusLevel() = 0;
  virtual void HideMiniGameFade() = 0;

  // The boss fight. The boss of the running boss mini-game, or null; its full health and the health
  // it has left (false when no boss fights).
  virtual BossEnemyEntity* CurrentBoss() const = 0;
  virtual bool BossHealth(std::uint32_t& full, std::uint32_t& left) const = 0;
  // The boss started dying (the run's timer stops); the boss is defeated (the run ends and the fly
  // bonus level follows).
  virtual void BossDying() = 0;
  virtual void BossDefeated() = 0;
};

// The game modes left out: no run has a game mode, no camera manager is made, no mini-game or boss
// runs, and what the characters tell the run changes nothing. The first call says so in the log ("no
// run-mode service: game modes off"), once per object.
class NullRunMode : public RunMode {
 public:
  std::unique_ptr<LevelCameraObserver> MakeCameraObserver() override {
    Absent();
    return nullptr;
  }
  std::unique_ptr<LevelGameMode> MakeGameMode(GameLevel&) override {
    Absent();
    return nullptr;
  }
  bool MiniGameAllowsDepthOfField() const override { return !Absent(); }
  bool RunEndPending() const override { return Absent(); }
  void DeclineRevive(std::int32_t) override { Absent(); }
  std::int32_t AddTimerFreeze() override {
    Absent();
    return 0;
  }
  void RemoveTimerFreeze(std::int32_t) override { Absent(); }
  void ResetRunGenerator() override { Absent(); }
  void ActivateGameplayCamera() override { Absent(); }
  bool GameModeSlotEnabled() const override { return !Absent(); }
  std::int32_t GoalsMode() const override {
    Absent();
    return 0;
  }
  bool IsLevelCameraEnabled(std::int32_t) const override { return Absent(); }
  void SetLevelCamera(std::int32_t, bool, std::int32_t) override { Absent(); }
  void StopSideCameraFollow() override { Absent(); }
  void ResetSideCameraFollow() override { Absent(); }
  bool MiniGameState(std::int32_t&) const override { return Absent(); }
  bool MiniGameRunning() const override { return Absent(); }
  bool FlyBonusLevelRunning() const override { return Absent(); }
  void StartFlyBonusLevel() override { Absent(); }
  void HideMiniGameFade() override { Absent(); }
  BossEnemyEntity* CurrentBoss() const override {
    Absent();
    return nullptr;
  }
  bool BossHealth(std::uint32_t&, std::uint32_t&) const override { return Absent(); }
  void BossDying() override { Absent(); }
  void BossDefeated() override { Absent(); }

 private:
  // Logs the absence the first time; always false.
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
