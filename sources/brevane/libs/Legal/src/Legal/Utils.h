#pragma once
// Free helpers shared by the compliance library: dates and ages, id lists, game-type names, the
// weekend play hour and the seconds to the next hour, and the comparison of version texts. All
// times are 64-bit and UTC, on the library's calendar clock (Time.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/Json.h"

namespace Legal {

// The name of a game type (1 to 5); the empty text for any other number.
std::string GetGameTypeName(std::int32_t gameType);

namespace Utils {

// The UTC date ("%Y-%m-%d") of now less age years of 365.25 days and one day.
std::string BirthDateFromAge(std::int32_t age);
// Whole years from the birth date ("YYYY-MM-DD") to today: -1 for an empty date or one later this
// year than today, 0 when the date cannot be read or lies in a later year.
std::int32_t AgeFromBirthDate(const std::string& birthDate);
// "%Y-%m-%d %H:%M:%SZ" in UTC; empty when the time cannot be written.
std::string FormatUtcTime(std::uint64_t seconds);
// Whole years between two "YYYY-MM-DD" texts (anything after the day is ignored); false when a
// text cannot be read or the later year is below the earlier one. Can give -1 (same year, later
// month or day in the earlier text).
bool YearsBetween(std::string_view later, std::string_view earlier, std::int32_t& years);

// Reads outside JSON text (a configuration, a cached copy, a server answer) that must be an
// object, iteratively: no nesting it brings deepens the stack (the library walks its documents
// without recursion too). False for anything that is not a JSON object.
bool ParseJsonObject(std::string_view text, rapidjson::Document& document);
void AddUnique(std::int32_t id, std::vector<std::int32_t>& list);
bool Contains(std::int32_t id, const std::vector<std::int32_t>& list);

// True from 12:00:00 to 12:59:59 UTC on a Friday, Saturday or Sunday: now, or at the given
// seconds since the epoch.
bool IsWeekendPlayHour();
bool IsWeekendPlayHour(std::int64_t utcSeconds);
// Seconds to the next full hour (1 to 3600), from now or from the given seconds since the epoch.
std::int32_t SecondsToNextHour();
std::int32_t SecondsToNextHour(std::int64_t utcSeconds);

// The version part of a text: the first run of the form [digits "."][digits "."](digits | "*"),
// found anywhere in it, as the regular expression (\d+\.)?(\d+\.)?(\*|\d+) finds it; empty when
// there is none.
std::string_view VersionPart(std::string_view text);
// Negative, 0 or positive as the first version is smaller, equal or greater. With a version part
// in both, component by component (a missing component is 0, a "*" below every number, digits
// read in 64 bits, saturating); otherwise the whole texts byte by byte.
std::int32_t CompareVersions(std::string_view first, std::string_view second);

}  // namespace Utils
}  // namespace Legal
