#pragma once
// UTC time texts and calendar arithmetic. Times are 64-bit seconds since 1970-01-01 00:00:00 UTC,
// so dates after 2038 work.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace sdkutils {

// The online client's default time format.
inline constexpr char kDefaultTimeFormat[] = "%Y-%m-%d %H:%M:%SZ";

// The current time, broken down as UTC, formatted with strftime; empty when the format is longer
// than 100 characters or the result does not fit 128 bytes.
std::string FormatUtcNow(std::string_view format);

// The UTC calendar time of t (negative: before 1970) formatted with strftime; empty when the
// result does not fit (format length x 4 + 30 bytes).
std::string FormatTime(std::int32_t seconds, std::string_view format);
// The same for a 64-bit time.
std::string FormatTime64(std::int64_t seconds, std::string_view format);

// Reads year, month (1-12), day, hour, minute, second as decimal integers, each of the first five
// followed by exactly one separator character of any kind (a missing number reads as 0), and
// answers the seconds since 1970 of that time taken as UTC; -1 when it is before 1970.
std::int64_t ParseDateTime(std::string_view text);

// The same six numbers taken as local time (mktime, starting from the current local time so that
// the current daylight-saving flag applies).
std::int64_t ParseLocalDateTime(std::string_view text);

// Seconds since 1970 of a broken-down UTC time (tm_year since 1900, tm_mon 0-11 with other values
// carried into the year, tm_mday, tm_hour, tm_min, tm_sec; other fields ignored) by the Gregorian
// calendar; -1 when the result is negative.
std::int64_t UtcSeconds(const std::tm& time);

}  // namespace sdkutils
