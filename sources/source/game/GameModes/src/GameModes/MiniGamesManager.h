#pragma once
// MiniGamesManager: the boss and flying bonus mini-games of a run.
// For now the level's manager with its flags, reachable process-wide while it exists.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class MiniGamesManager : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MiniGamesManager, "MiniGamesManager", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x44;

  // Sets the flags and becomes the process-wide manager.
  MiniGamesManager();
  // Clears the process-wide pointer when it is this one.
  ~MiniGamesManager() override;
  MiniGamesManager(const MiniGamesManager&) = delete;
  MiniGamesManager& operator=(const MiniGamesManager&) = delete;

  // The manager of the current level, or null.
  static MiniGamesManager* Instance();
};
