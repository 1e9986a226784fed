/*
 * Counts refilling points from elapsed time. SetState loads the stored state without emitting,
 * Update turns the seconds between the timestamp and Now into points, and Add grants extra ones.
 * Both Update and Add store the new points before emitting changed, so a handler that reads
 * Points() sees the new value. GetSnapshot stays at the last Update; an Add in between does not
 * show in it.
 */
#include "Profile/Energy.h"

#include <algorithm>

#include "Profile/ProfileClock.h"
#include "Profile/ProfileRoles.h"

void Energy::SetState(std::uint8_t cap, std::uint8_t points, std::int16_t refillInterval, std::int16_t,
                      std::int64_t timestamp, bool localFallback) {
  cap_ = cap;
  points_ = points;
  refillInterval_ = static_cast<std::uint16_t>(refillInterval);
  timestamp_ = timestamp;
  localFallback_ = localFallback;
}

std::int64_t Energy::Now() const {
  const std::int64_t local = ProfileClock::NowSeconds();
  if (!clock_ || !clock_->Exists()) return local;
  const std::int64_t t = clock_->SynchronisedNow();
  if (t != 0 || !localFallback_) return t;
  return local;
}

void Energy::Add(std::uint32_t amount, bool ignoreCap) {
  // Points are one byte: past 255 the counter saturates instead of wrapping.
  const std::uint32_t limit = ignoreCap ? 255u : cap_;
  if (points_ >= limit) return;
  // The 64-bit sum keeps a huge amount from wrapping before the limit applies: 4 points plus 3
  // under a cap of 5 gives 5.
  const std::uint64_t sum = static_cast<std::uint64_t>(points_) + amount;
  const auto next = static_cast<std::uint8_t>(std::min<std::uint64_t>(sum, limit));
  const std::uint8_t old = points_;
  points_ = next;
  changed.Emit(old, next);
}

void Energy::Update() {
  const std::int64_t now = Now();
  // A timestamp of 0 means no refill has started, so counting begins now and this call adds
  // nothing. If Now gives 0, a positive timestamp is not below it and the points stay as they are.
  if (timestamp_ == 0) timestamp_ = now;
  std::int16_t secondsIntoNext = -1;
  if (timestamp_ < now) {
    const float elapsed = static_cast<float>(now - timestamp_);
    const float interval = static_cast<float>(refillInterval_);
    // With an interval of 1800 and 2700 seconds elapsed, steps is 1.5: one point is added and,
    // below the cap, secondsIntoNext is 900. An interval of 0 refills nothing.
    const float steps = interval > 0.0f ? elapsed / interval : 0.0f;
    // Whole steps past 255 only matter modulo 256 (the sum is one byte).
    const float capped = std::min(steps, 16777216.0f);
    const auto whole = static_cast<std::uint32_t>(capped);
    const auto sum = static_cast<std::uint8_t>((points_ + whole) & 0xff);
    std::uint8_t next;
    if (sum < cap_) {
      next = sum;
      secondsIntoNext = static_cast<std::int16_t>((capped - static_cast<float>(whole)) * interval);
    } else {
      next = cap_;
      secondsIntoNext = 0;
    }
    if (next != points_) {
      const std::uint8_t old = points_;
      points_ = next;
      changed.Emit(old, next);
      timestamp_ = now;
    }
  }
  snapshot_.cap = cap_;
  snapshot_.points = points_;
  snapshot_.reserved = -1;
  snapshot_.secondsIntoNextPoint = secondsIntoNext;
  snapshot_.timestamp = timestamp_;
}
