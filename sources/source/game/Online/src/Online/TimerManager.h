#pragma once
// TimerManager: the server-time manager. The online services mark it synchronised once the
// server's time has been obtained; until then the screens that need that time keep the player
// waiting (TimeSyncGate). The frame runs its resynchronisation when the next check time is due.
#include <cstdint>

class TimerManager {
 public:
  TimerManager();
  virtual ~TimerManager();
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;
  // The manager while it lives; null otherwise.
  static TimerManager* Instance();

  // True once the server's time has been obtained.
  bool synchronised = false;
  // When the frame runs the next resynchronisation (system clock, ms).
  std::int64_t nextCheckMs = 0;
};
