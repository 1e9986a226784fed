#pragma once
// Energy: a refilling points counter. Points rise by one per refill interval of elapsed time up to
// a cap, rewards add to them, and every change of points is signalled (the profile saves itself on
// it). The profile stores the points and the timestamp of the last update's snapshot. Points are 8
// bits wide: an addition that would pass 255 stops there. Main thread only.
#include <cstdint>

#include "core/Signal.h"

class ServerClock;

class Energy {
 public:
  // The state as of the last Update.
  struct Snapshot {
    std::uint8_t cap = 0;
    std::uint8_t points = 0;
    std::int16_t reserved = -1;
    std::int16_t secondsIntoNextPoint = -1;
    std::int64_t timestamp = 0;
  };

  // The clock reads the server time through the role (absent: the local clock).
  explicit Energy(const ServerClock* clock = nullptr) : clock_(clock) {}

  void SetClock(const ServerClock* clock) { clock_ = clock; }
  // The fourth value is taken and not stored; the interval's 16 bits read as unsigned.
  void SetState(std::uint8_t cap, std::uint8_t points, std::int16_t refillInterval, std::int16_t unused,
                std::int64_t timestamp, bool localFallback);
  // Seconds since 1970: the synchronised server time; 0 when the server clock is not synchronised
  // and no local fallback is allowed; the local time without a server clock.
  std::int64_t Now() const;
  // Adds points up to the cap (up to 999, in practice 255, with ignoreCap); nothing when the points
  // are at the limit already. The timestamp stays.
  void Add(std::uint32_t amount, bool ignoreCap);
  // The refill since the timestamp; stamps the timestamp on a change and takes the snapshot.
  void Update();

  // Emitted on every change of points with the old and the new points.
  kiv::Signal<std::uint8_t, std::uint8_t> changed;

  std::uint8_t Cap() const { return cap_; }
  std::uint8_t Points() const { return points_; }
  std::int64_t Timestamp() const { return timestamp_; }
  std::uint16_t RefillInterval() const { return refillInterval_; }
  bool LocalFallback() const { return localFallback_; }
  const Snapshot& GetSnapshot() const { return snapshot_; }

 private:
  const ServerClock* clock_;
  Snapshot snapshot_;
  bool localFallback_ = true;
  std::uint8_t cap_ = 0;
  std::uint8_t points_ = 0;
  std::int64_t timestamp_ = 0;
  std::uint16_t refillInterval_ = 65535;
};
