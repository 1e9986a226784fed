/*
 * Runs timed boss states: Request enters one at once, and Advance returns to basic flight when its
 * duration has passed. A state without a duration ends at the next Advance.
 */
#include "Entities/Enemies/BossAnimator.h"

float TimedBossAnimator::StateDuration(std::int32_t state) const {
  const auto found = durations.find(state);
  return found == durations.end() ? 0.0f : found->second;
}

void TimedBossAnimator::Change(std::int32_t next) {
  const std::int32_t ended = current_;
  current_ = next;
  elapsed_ = 0.0f;
  // Called last, so a state requested by the handler is not overwritten.
  if (stateChanged) stateChanged(ended, next);
}

void TimedBossAnimator::Request(std::int32_t state) { Change(state); }

void TimedBossAnimator::Advance(std::uint32_t ms) {
  if (current_ == kBasicFlight) return;
  elapsed_ += static_cast<float>(ms) * 0.001f;
  if (elapsed_ >= StateDuration(current_)) Change(kBasicFlight);
}
