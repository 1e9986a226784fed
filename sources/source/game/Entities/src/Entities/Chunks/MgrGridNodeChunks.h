#pragma once
// MgrGridNodeChunks: the chunk streaming that builds the course ahead of the runner.
// For now the level's manager with its flags, reachable process-wide while it exists.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class MgrGridNodeChunks : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrGridNodeChunks, "MgrGridNodeChunks", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x46;

  // Sets the flags and becomes the process-wide manager.
  MgrGridNodeChunks();
  // Clears the process-wide pointer when it is this one.
  ~MgrGridNodeChunks() override;
  MgrGridNodeChunks(const MgrGridNodeChunks&) = delete;
  MgrGridNodeChunks& operator=(const MgrGridNodeChunks&) = delete;

  // The manager of the current level, or null.
  static MgrGridNodeChunks* Instance();
};
