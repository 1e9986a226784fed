#pragma once
// MgrCharacterMain: the main character of the level: it places the runner and gives the runner x.
// For now the level's manager with its flags, reachable process-wide while it exists.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class MgrCharacterMain : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrCharacterMain, "MgrCharacterMain", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x74;

  // Sets the flags and becomes the process-wide manager.
  MgrCharacterMain();
  // Clears the process-wide pointer when it is this one.
  ~MgrCharacterMain() override;
  MgrCharacterMain(const MgrCharacterMain&) = delete;
  MgrCharacterMain& operator=(const MgrCharacterMain&) = delete;

  // The manager of the current level, or null.
  static MgrCharacterMain* Instance();
};
