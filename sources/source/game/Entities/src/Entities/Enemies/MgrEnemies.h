#pragma once
// MgrEnemies: the enemy registry, by chunk grid and chunk node.
// For now the level's manager with its flags, reachable process-wide while it exists.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class MgrEnemies : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrEnemies, "MgrEnemies", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0xC4;

  // Sets the flags and becomes the process-wide manager.
  MgrEnemies();
  // Clears the process-wide pointer when it is this one.
  ~MgrEnemies() override;
  MgrEnemies(const MgrEnemies&) = delete;
  MgrEnemies& operator=(const MgrEnemies&) = delete;

  // The manager of the current level, or null.
  static MgrEnemies* Instance();
};
