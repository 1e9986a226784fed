#pragma once
// MgrCollectibles: the collectibles of the level, collected by distance to the collectors.
// For now the level's manager with its flags, reachable process-wide while it exists.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class MgrCollectibles : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrCollectibles, "MgrCollectibles", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0xC4;

  // Sets the flags and becomes the process-wide manager.
  MgrCollectibles();
  // Clears the process-wide pointer when it is this one.
  ~MgrCollectibles() override;
  MgrCollectibles(const MgrCollectibles&) = delete;
  MgrCollectibles& operator=(const MgrCollectibles&) = delete;

  // The manager of the current level, or null.
  static MgrCollectibles* Instance();
};
