#pragma once
// MagnetManager: the magnets of the collectors (the runner and its buddies).
// For now the level's manager with its flags, reachable process-wide while it exists.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class MagnetManager : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MagnetManager, "MagnetManager", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x44;

  // Sets the flags and becomes the process-wide manager.
  MagnetManager();
  // Clears the process-wide pointer when it is this one.
  ~MagnetManager() override;
  MagnetManager(const MagnetManager&) = delete;
  MagnetManager& operator=(const MagnetManager&) = delete;

  // The manager of the current level, or null.
  static MagnetManager* Instance();
};
