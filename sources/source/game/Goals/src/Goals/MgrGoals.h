#pragma once
// MgrGoals: the star goals of the current run (gameplay levels only).
// For now the level's manager with its flags, reachable process-wide while it exists.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class MgrGoals : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrGoals, "MgrGoals", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x40;

  // Sets the flags and becomes the process-wide manager.
  MgrGoals();
  // Clears the process-wide pointer when it is this one.
  ~MgrGoals() override;
  MgrGoals(const MgrGoals&) = delete;
  MgrGoals& operator=(const MgrGoals&) = delete;

  // The manager of the current level, or null.
  static MgrGoals* Instance();

  // The goals' mode; while it is 1 the TimeFreeze booster boxes' cooldown does not run.
  std::int32_t mode = 1;
};
