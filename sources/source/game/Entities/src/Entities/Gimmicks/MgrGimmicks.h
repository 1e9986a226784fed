#pragma once
// MgrGimmicks: the gimmicks manager, which times the appearance of checkpoint posts.
// For now the level's manager with its flags, reachable process-wide while it exists.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class MgrGimmicks : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrGimmicks, "MgrGimmicks", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0xC4;

  // Sets the flags and becomes the process-wide manager.
  MgrGimmicks();
  // Clears the process-wide pointer when it is this one.
  ~MgrGimmicks() override;
  MgrGimmicks(const MgrGimmicks&) = delete;
  MgrGimmicks& operator=(const MgrGimmicks&) = delete;

  // The manager of the current level, or null.
  static MgrGimmicks* Instance();
};
