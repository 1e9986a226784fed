#pragma once
// MgrGimmicks: the gimmicks manager, which times the appearance of checkpoint posts. The sequence
// function "CheckpoleSpawnTime" starts its timer; once the time has run out a post is pending, and
// every frame the current chunk, or else the loaded chunk after it, is asked to activate its next
// checkpoint post until one of them does. One per level, reachable process-wide while it exists.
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

  // The timer runs down by the frame time; a pending post is asked for (see above).
  void Update(std::uint32_t elapsedMs) override;
  // "CheckpoleSpawnTime": a post in that many seconds; a pending one is dropped.
  void SetCheckpoleSpawnTime(float seconds) {
    checkpoleTimer = seconds;
    checkpolePending = 0;
  }

  // Seconds until a post is due; negative: not running.
  float checkpoleTimer = -1.0f;
  std::uint8_t checkpolePending = 0;
};
