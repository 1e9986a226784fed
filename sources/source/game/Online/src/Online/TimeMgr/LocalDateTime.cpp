/*
 * Fills a calendar record from the clock or from given seconds, orders two records, and turns one
 * back into epoch seconds. The fields carry no zone, so a record from SetNow converts as if its
 * local time were UTC.
 */
#include "Online/TimeMgr/LocalDateTime.h"

#include <ctime>

#include "Online/Tasks/OnlineClock.h"

namespace {
void Fill(LocalDateTime& self, const std::tm& parts) {
  self.day = parts.tm_mday;
  self.month = parts.tm_mon + 1;
  self.year = parts.tm_year + 1900;
  self.hour = parts.tm_hour;
  self.minute = parts.tm_min;
  self.second = parts.tm_sec;
  self.set = true;
  self.valid = true;
}

// Days from 1970-01-01 to the date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // The year is counted from March, which puts the leap day last. For 1970-01-01, y becomes 1969,
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
}  // namespace

void LocalDateTime::SetNow() {
  const std::time_t now = static_cast<std::time_t>(OnlineClock::NowSeconds());
  std::tm parts{};
  if (::localtime_r(&now, &parts)) Fill(*this, parts);
}

void LocalDateTime::SetFromTime(std::int64_t seconds) {
  std::time_t value = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (!::gmtime_r(&value, &parts)) {
    value = static_cast<std::time_t>(OnlineClock::NowSeconds());
    if (!::gmtime_r(&value, &parts)) return;
  }
  Fill(*this, parts);
}

bool LocalDateTime::IsBefore(const LocalDateTime& other) const {
  const std::int32_t mine[] = {year, month, day, hour, minute, second};
  const std::int32_t theirs[] = {other.year, other.month, other.day, other.hour, other.minute, other.second};
  for (int i = 0; i < 6; ++i) {
    if (mine[i] != theirs[i]) return mine[i] < theirs[i];
  }
  return false;
}

std::uint32_t LocalDateTime::ToEpochSeconds() const {
  if (!valid) return 0;
  if (year < 1400 || year > 10000 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  // Only the date was range-checked: April 31 counts as May 1, and an hour of 24 runs into the
  // next day. A date before 1970 wraps, so one second before the epoch gives 4294967295.
  const std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 + static_cast<std::int64_t>(hour) * 3600 +
                               static_cast<std::int64_t>(minute) * 60 + second;
  return static_cast<std::uint32_t>(seconds);
}
