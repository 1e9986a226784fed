/*
 * Dates, id lists, play hours and version texts are worked out here from plain arguments, with no
 * state kept between calls. Ages and birth dates convert both ways: an age is taken off the clock
 * as seconds and formatted, while a date text is split into three numbers and compared with
 * today's text field by field. Version texts first lose everything around their version part, then
 * are walked one component at a time. Number reading saturates instead of wrapping, so overlong
 * digits still compare as very large. The clock-based play-hour helpers pass the current time to
 * overloads that take it as an argument.
 */
#include "Legal/Utils.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "Legal/Time.h"

namespace Legal {
namespace {

constexpr std::int64_t kSecondsPerYear = 31557600;  // 365.25 days
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerHour = 3600;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One unsigned decimal number as scanf's "%u" reads it: blanks, an optional '+', then digits
// (saturating instead of wrapping). False when there is no digit.
bool ReadNumber(std::string_view text, std::size_t& at, std::uint32_t& value) {
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  if (at >= text.size() || !IsDigit(text[at])) return false;
  std::uint64_t number = 0;
  while (at < text.size() && IsDigit(text[at])) {
    // The running value is capped after each digit, so the next multiplication starts from at most
    // 4294967295 and cannot overflow 64 bits. "99999999999" gives 4294967295, and its digits are
    // still all consumed.
    number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(text[at] - '0'),
                                     std::numeric_limits<std::uint32_t>::max());
    ++at;
  }
  value = static_cast<std::uint32_t>(number);
  return true;
}

struct Date {
  std::uint32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
};

// Only the shape is read; month and day stay plain numbers. Text after the day is ignored, so
// "2026-01-01 00:00:00Z" reads as 2026, 1, 1. On failure the fields already read stay written in
// date.
bool ReadDate(std::string_view text, Date& date) {
  std::size_t at = 0;
  if (!ReadNumber(text, at, date.year) || at >= text.size() || text[at] != '-') return false;
  ++at;
  if (!ReadNumber(text, at, date.month) || at >= text.size() || text[at] != '-') return false;
  ++at;
  return ReadNumber(text, at, date.day);
}

// Digits (or a "*") of one component, read in 64 bits and saturating.
std::int64_t ComponentValue(std::string_view component) {
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (const char c : component) {
    // A "*" (only ever a whole component) counts as its distance from "0", -6.
    const std::int64_t digit = c - '0';
    if (value == kMax) break;
    // The digit >= 0 test must come first: for "*" the digit is -6, and kMax - digit would itself
    // overflow.
    value = digit >= 0 && value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

// The next component of a version part from at (moved past it and its "."); none left gives 0.
std::int64_t NextComponent(std::string_view part, std::size_t& at, bool& ended) {
  if (at >= part.size()) {
    ended = true;
    return 0;
  }
  // Without a further dot the minimum turns npos into the end of the part, and at lands one past
  // it, so the next call reports the end. "1.2" gives 1, then 2, then ended.
  const std::size_t dot = std::min(part.find('.', at), part.size());
  const std::int64_t value = ComponentValue(part.substr(at, dot - at));
  at = dot + 1;
  return value;
}

// The end of a run of digits starting at at (at itself when there is none).
std::size_t DigitsEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// The end of "digits ." at at, or npos.
std::size_t DottedEnd(std::string_view text, std::size_t at) {
  const std::size_t end = DigitsEnd(text, at);
  if (end == at || end >= text.size() || text[end] != '.') return std::string_view::npos;
  return end + 1;
}

// The end of "*" or of digits at at, or npos.
std::size_t LastEnd(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == '*') return at + 1;
  const std::size_t end = DigitsEnd(text, at);
  return end == at ? std::string_view::npos : end;
}

}  // namespace

std::string GetGameTypeName(std::int32_t gameType) {
  switch (gameType) {
    case 1:
      return "Adult_Games_ads_off";
    case 2:
      return "Adult_Games_ads_on";
    case 3:
      return "Mixt_Standard";
    case 4:
      return "Mixt_Plus";
    case 5:
      return "Kids";
    default:
      return std::string();
  }
}

namespace Utils {

std::string BirthDateFromAge(std::int32_t age) {
  // The extra day covers leap years. On 2024-12-31 12:00 an age of 1 less only 365.25 days would
  // land on 2024-01-01, which counts as 0 years; one day more gives 2023-12-31, which counts as 1.
  const std::int64_t birth = Time::Now() - static_cast<std::int64_t>(age) * kSecondsPerYear - kSecondsPerDay;
  return Time::FormatUtc(birth, "%Y-%m-%d");
}

std::int32_t AgeFromBirthDate(const std::string& birthDate) {
  if (birthDate.empty()) return -1;
  const std::int64_t now = Time::Now();
  // A clock before 1970 is taken as 0, since the cast to unsigned would turn it into a huge time.
  const std::string today = FormatUtcTime(now < 0 ? 0 : static_cast<std::uint64_t>(now));
  std::int32_t years = 0;
  return YearsBetween(today, birthDate, years) ? years : 0;
}

std::string FormatUtcTime(std::uint64_t seconds) {
  if (seconds > static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max())) return std::string();
  const std::time_t value = static_cast<std::time_t>(seconds);
  std::tm broken{};
  if (gmtime_r(&value, &broken) == nullptr) return std::string();
  char buffer[128];
  // strftime returns 0 when the text does not fit, which makes the result empty instead of
  // exposing an unfinished buffer.
  const std::size_t written = std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%SZ", &broken);
  return std::string(buffer, written);
}

bool YearsBetween(std::string_view later, std::string_view earlier, std::int32_t& years) {
  Date to;
  Date from;
  if (!ReadDate(later, to) || !ReadDate(earlier, from)) return false;
  if (to.year < from.year) return false;
  std::int64_t count = static_cast<std::int64_t>(to.year) - static_cast<std::int64_t>(from.year);
  // One year is taken off while this year's birthday is still ahead: 2012-06-01 seen from
  // 2026-01-01 is 14 - 1 = 13.
  if (to.month < from.month || (to.month == from.month && to.day < from.day)) --count;
  years = static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
  return true;
}

bool ParseJsonObject(std::string_view text, rapidjson::Document& document) {
  // The length is passed, so the text needs no terminating zero. Anything but blanks after the
  // first value is a parse error, and strings are copied into the document.
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  return !document.HasParseError() && document.IsObject();
}

void AddUnique(std::int32_t id, std::vector<std::int32_t>& list) {
  if (!Contains(id, list)) list.push_back(id);
}

bool Contains(std::int32_t id, const std::vector<std::int32_t>& list) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

bool IsWeekendPlayHour() { return IsWeekendPlayHour(Time::Now()); }

bool IsWeekendPlayHour(std::int64_t utcSeconds) {
  const std::time_t value = static_cast<std::time_t>(utcSeconds);
  std::tm broken{};
  if (gmtime_r(&value, &broken) == nullptr) return false;
  // tm_wday counts from Sunday as 0, so Friday is 5 and Saturday 6.
  const bool weekend = broken.tm_wday == 5 || broken.tm_wday == 6 || broken.tm_wday == 0;
  return weekend && broken.tm_hour == 12;
}

std::int32_t SecondsToNextHour() { return SecondsToNextHour(Time::Now()); }

std::int32_t SecondsToNextHour(std::int64_t utcSeconds) {
  // The remainder of a negative time is negative, hence the second round: -1 becomes 3599 and
  // leaves 1 second. A time exactly on the hour gives 3600, never 0.
  const std::int64_t intoHour = ((utcSeconds % kSecondsPerHour) + kSecondsPerHour) % kSecondsPerHour;
  return static_cast<std::int32_t>(kSecondsPerHour - intoHour);
}

std::string_view VersionPart(std::string_view text) {
  // The leftmost position where the expression matches is the first digit or "*"; there, greedy
  // optional groups with backtracking give the longest of: two dotted runs and a last component,
  // one dotted run and a last component, or a last component alone.
  for (std::size_t start = 0; start < text.size(); ++start) {
    if (text[start] == '*') return text.substr(start, 1);
    if (!IsDigit(text[start])) continue;
    const std::size_t first = DottedEnd(text, start);
    if (first != std::string_view::npos) {
      const std::size_t second = DottedEnd(text, first);
      if (second != std::string_view::npos) {
        const std::size_t last = LastEnd(text, second);
        if (last != std::string_view::npos) return text.substr(start, last - start);
      }
      // Reached when no last component follows the second dot: "1.2.x" falls back to "1.2". With
      // nothing usable after the first dot either, "1.x" gives "1".
      const std::size_t last = LastEnd(text, first);
      if (last != std::string_view::npos) return text.substr(start, last - start);
    }
    return text.substr(start, DigitsEnd(text, start) - start);
  }
  return std::string_view();
}

std::int32_t CompareVersions(std::string_view first, std::string_view second) {
  const std::string_view a = VersionPart(first);
  const std::string_view b = VersionPart(second);
  if (!a.empty() && !b.empty()) {
    std::size_t atA = 0;
    std::size_t atB = 0;
    for (;;) {
      bool endedA = false;
      bool endedB = false;
      const std::int64_t valueA = NextComponent(a, atA, endedA);
      const std::int64_t valueB = NextComponent(b, atB, endedB);
      // Both must have ended, so the shorter version goes on as zeros: "1.2" equals "1.2.0" and is
      // below "1.2.1".
      if (endedA && endedB) return 0;
      if (valueA < valueB) return -1;
      if (valueA > valueB) return 1;
    }
  }
  const std::size_t common = std::min(first.size(), second.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is signed.
    const auto x = static_cast<unsigned char>(first[i]);
    const auto y = static_cast<unsigned char>(second[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (first.size() == second.size()) return 0;
  return first.size() < second.size() ? -1 : 1;
}

}  // namespace Utils
}  // namespace Legal
