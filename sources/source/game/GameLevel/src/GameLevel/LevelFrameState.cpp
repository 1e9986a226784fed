/*
 * Keeps the one per-frame state and reads its budget clock: the installed one, or else
 * steady_clock in microseconds.
 */
#include "GameLevel/LevelFrameState.h"

#include <chrono>

std::int64_t LevelFrameState::NowUs() const {
  if (budgetClock_) return budgetClock_();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

LevelFrameState& LevelFrameState::Instance() {
  static LevelFrameState state;
  return state;
}

// Assigning a fresh state also drops an installed budget clock.
void LevelFrameState::Reset() { Instance() = LevelFrameState(); }
