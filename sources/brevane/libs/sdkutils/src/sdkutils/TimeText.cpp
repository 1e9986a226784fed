#include "sdkutils/TimeText.h"

#include <climits>
#include <vector>

namespace sdkutils {
namespace {

std::string Strftime(const std::tm& tm, std::string_view format, std::size_t capacity) {
  if (format.empty() || capacity == 0) return {};
  const std::string fmt(format);  // strftime needs a terminated format
  std::vector<char> buffer(capacity);
  const std::size_t n = std::strftime(buffer.data(), buffer.size(), fmt.c_str(), &tm);
  return std::string(buffer.data(), n);
}

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1-12).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Reads the six numbers; fields after the first missing number stay 0.
void ReadSixNumbers(std::string_view text, std::int64_t fields[6]) {
  for (int i = 0; i < 6; ++i) fields[i] = 0;
  std::size_t pos = 0;
  for (int i = 0; i < 6; ++i) {
    bool negative = false;
    std::size_t p = pos;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
    const std::size_t digitsStart = p;
    std::int64_t v = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
      // Saturate: absurd values only need to stay absurd, not overflow.
      if (v < INT_MAX) v = v * 10 + (text[p] - '0');
      if (v > INT_MAX) v = INT_MAX;
    }
    if (p == digitsStart) return;
    fields[i] = negative ? -v : v;
    pos = p;
    if (i < 5) {
      if (pos >= text.size()) return;
      ++pos;  // exactly one separator of any kind
    }
  }
}

// Seconds since 1970 of a UTC calendar time (month 0-11, others carried into the year), in 64-bit
// arithmetic; -1 when negative.
std::int64_t SecondsOfFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                             std::int64_t minute, std::int64_t second) {
  const std::int64_t carry = month >= 0 ? month / 12 : -((11 - month) / 12);
  year += carry;
  month -= carry * 12;
  const std::int64_t days = DaysFromCivil(year, month + 1, 1) + (day - 1);
  const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return seconds < 0 ? -1 : seconds;
}

int ClampToInt(std::int64_t v) { return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v); }

}  // namespace

std::string FormatUtcNow(std::string_view format) {
  if (format.size() > 100) return {};
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!gmtime_r(&now, &tm)) return {};
  return Strftime(tm, format, 128);
}

std::string FormatTime(std::int32_t seconds, std::string_view format) { return FormatTime64(seconds, format); }

std::string FormatTime64(std::int64_t seconds, std::string_view format) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return {};
  return Strftime(tm, format, format.size() * 4 + 30);
}

std::int64_t UtcSeconds(const std::tm& time) {
  return SecondsOfFields(std::int64_t{time.tm_year} + 1900, time.tm_mon, time.tm_mday, time.tm_hour, time.tm_min,
                         time.tm_sec);
}

std::int64_t ParseDateTime(std::string_view text) {
  std::int64_t f[6];
  ReadSixNumbers(text, f);
  return SecondsOfFields(f[0], f[1] - 1, f[2], f[3], f[4], f[5]);
}

std::int64_t ParseLocalDateTime(std::string_view text) {
  std::int64_t f[6];
  ReadSixNumbers(text, f);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_year = ClampToInt(f[0] - 1900);
  tm.tm_mon = ClampToInt(f[1] - 1);
  tm.tm_mday = ClampToInt(f[2]);
  tm.tm_hour = ClampToInt(f[3]);
  tm.tm_min = ClampToInt(f[4]);
  tm.tm_sec = ClampToInt(f[5]);
  return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace sdkutils
