#pragma once
// LevelRunHolder: the level listener that owns the game mode of a run. The level makes it when a run
// starts (GameLevel::StartRun) and deletes it with itself. Its first update with a game mode makes
// the run count as running, from which frame on the level updates its managers.
#include <cstdint>
#include <memory>

#include "GameLevel/LevelGameMode.h"
#include "GameLevel/LevelListener.h"

class GameLevel;

class LevelRunHolder : public LevelListener {
 public:
  explicit LevelRunHolder(GameLevel& level) : level_(level) {}
  // Stops the run when one is still there.
  ~LevelRunHolder() override;

  virtual void EnableRun() { runEnabled_ = 1; }
  // Deletes the game mode (after its stop); the run is no longer enabled.
  virtual void StopRun();
  // Only when the run is enabled: makes the game mode (RunMode::MakeGameMode), begins it and
  // runs the level definition's "Initialize" when there is a level definition.
  virtual void BeginRun();
  // The game mode's update; the first one is followed by the game mode's Start.
  virtual void Update(std::uint32_t ms);
  virtual bool IsRunning() const { return firstUpdateDone_ == 1; }
  // Nothing in the level asks it.
  virtual std::int32_t Query() const { return 0; }
  virtual LevelGameMode* GetGameMode() const { return gameMode_.get(); }

 private:
  GameLevel& level_;
  std::uint8_t runEnabled_ = 0;
  std::unique_ptr<LevelGameMode> gameMode_;
  std::int32_t firstUpdateDone_ = 0;
};
