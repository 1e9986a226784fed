#pragma once
// MgrGoals: the star goals of the current run (gameplay levels only).
// For now the level's manager with its flags, reachable process-wide while it exists, and what the
// game mode reads of the goals: their status, countdown mode and time limit, which the goals set.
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

  // Status of the goals: 1 while one is open, 2 when every goal is completed, 3 when all are settled
  // and one failed.
  enum Status : std::int32_t { kOpen = 1, kAllCompleted = 2, kFailed = 3 };
  // Values of the goals' mode: 0 when a goal needs a countdown, 1 when none does.
  enum CountdownMode : std::int32_t { kCountdown = 0, kNoCountdown = 1 };

  std::int32_t status = kOpen;
  // The goals' mode (the countdown mode); while it is 1 the run has no countdown and the TimeFreeze
  // booster boxes' cooldown does not run.
  std::int32_t mode = kNoCountdown;
  // The largest time limit among the goals that need a countdown, seconds (0 when none).
  float timeLimitS = 0.0f;
};
