#pragma once
// GameLevel: the level being played. It owns its per-level managers and calls them in the order
// they were added, in the passes that LevelManagerBase::IsCalled allows. One level is current at a
// time: its constructor makes it current, its destructor clears that.
#include <memory>
#include <vector>

#include "GameLevel/LevelManagerBase.h"

class GameLevel {
 public:
  GameLevel();
  ~GameLevel();
  GameLevel(const GameLevel&) = delete;
  GameLevel& operator=(const GameLevel&) = delete;
  // The current level; null between levels.
  static GameLevel* Current();

  // Takes a manager (null is ignored).
  void AddManager(std::unique_ptr<LevelManagerBase> manager);
  // After a language switch: every manager refreshes its texts.
  void RefreshTexts();

  const std::vector<std::unique_ptr<LevelManagerBase>>& Managers() const { return managers_; }

 private:
  std::vector<std::unique_ptr<LevelManagerBase>> managers_;
};
