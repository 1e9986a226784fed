#pragma once
// LocalDateTime: the calendar record of the online services: day, month (1-12), full year, hour,
// minute and second, with the set and valid flags that every fill sets.
#include <cstdint>

class LocalDateTime {
 public:
  // The device's local time now (localtime of the online clock's seconds).
  void SetNow();
  // The UTC breakdown of the seconds; of the current time when they cannot be broken down.
  void SetFromTime(std::int64_t seconds);
  // Strictly earlier, comparing year, month, day, hour, minute and second in this order.
  bool IsBefore(const LocalDateTime& other) const;
  // The fields read as a UTC date and time (proleptic Gregorian), in seconds since 1970 truncated to
  // 32 bits; 0 when not valid or when the year is outside 1400 to 10000, the month outside 1 to 12 or
  // the day outside 1 to 31.
  std::uint32_t ToEpochSeconds() const;

  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  bool set = false;
  bool valid = false;
};
