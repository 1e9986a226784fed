#pragma once
// Locale formats: for every locale listed in "langs.json", the number styles of currency amounts
// and quantities, the strftime formats of dates, times and durations, the texts callers use to
// write periods, percentages and running times, and the capital mode; plus the character maps of
// "capitalization.json" (both directions) and "noaccent.json".
//
// Every format here comes from data: strftime formats are only given to strftime, and the one
// printf-style step (the day count of a duration) goes through the checked formatter.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/Json.h"

#include "core/KivString.h"
#include "text/Locale.h"
#include "text/NumberFormat.h"

namespace kiv {

class LocalizationManager;

// Whole-file JSON helpers. A missing file or one that does not parse answers false (and logs a
// warning when it exists but does not parse). Parsing is iterative, so deep nesting in a hostile
// file cannot exhaust the stack.
bool LoadJsonFile(const String& name, rapidjson::Document& document);
bool ParseJsonBytes(const void* bytes, std::size_t size, rapidjson::Document& document);
// Assigns the member when the object has it as a string; otherwise leaves out unchanged.
bool ReadJsonString(const rapidjson::Value& object, const char* name, String& out);

// One code point to another, from a JSON array of {"in": "x", "out": "y"} objects; only the first
// character of each string counts and the first element for a source wins.
class CharMap {
 public:
  enum Direction { kInToOut, kOutToIn };

  void Build(const rapidjson::Value& document, Direction direction);
  bool LoadFile(const String& name, Direction direction);
  // Replaces every mapped character at or above '0'; characters below '0' (space, most ASCII
  // punctuation) are always kept.
  String Apply(const String& text) const;
  std::string Apply(std::string_view text) const;

  bool Empty() const { return map_.empty(); }
  std::size_t Size() const { return map_.size(); }
  // The mapped value, or the code point itself.
  std::uint32_t Map(std::uint32_t codepoint) const;
  void Clear() { map_.clear(); }

 private:
  std::unordered_map<std::uint32_t, std::uint32_t> map_;
};

enum CapitalMode : std::int32_t { kCapitalDefault = 0, kCapitalNoAccents = 1, kCapitalNone = 2 };

// Atoms: the building blocks of durations.
enum PlainAtom {
  kPlainDay,
  kPlainDaySeparator,
  kPlainHour,
  kPlainHourSeparator,
  kPlainMinute,
  kPlainMinuteSeparator,
  kPlainSecond,
  kPlainAtomCount
};
enum FullAtom {
  kAtomDay,
  kAtomDays,
  kAtomDaySeparator,
  kAtomHour,
  kAtomHours,
  kAtomHourSeparator,
  kAtomMinute,
  kAtomMinutes,
  kAtomMinuteSeparator,
  kAtomSecond,
  kAtomSeconds,
  kFullAtomCount
};

struct LocaleFormat {
  std::int32_t currencyStyle = kNumberStyleComma;
  std::int32_t quantityStyle = kNumberStyleComma;
  std::int32_t capitalMode = kCapitalDefault;
  String date, time, interval, intervalDay, intervalDays;
  std::vector<std::uint32_t> abbreviation, abbreviationName;
  String percentage, crono, customTime, periodSeconds, periodMinutes, periodHours, periodDays;
  std::array<String, kPlainAtomCount> plainAtoms;
  std::array<String, kFullAtomCount> completeAtoms;
  std::array<String, kFullAtomCount> clippedAtoms;

  // The values of an element of "langs.json" before its members are read.
  static LocaleFormat ElementDefaults();
  // The built-in record of the unset locale.
  static LocaleFormat UnsetLocaleRecord();
};

// "DEFAULT" -> 0, "NOACCENTS" -> 1 (ASCII case ignored, exact length), anything else -> 2.
std::int32_t ParseCapitalMode(std::string_view text);

class TextFormats {
 public:
  // Reads the maps and "langs.json" through the stream registry.
  explicit TextFormats(const LocalizationManager& manager);
  TextFormats(const TextFormats&) = delete;
  TextFormats& operator=(const TextFormats&) = delete;

  // Makes the record of the manager's current locale (normalised) current, else the record of its
  // language alone; false when neither exists (the current record is then kept).
  bool SelectLocale();
  bool SelectLocale(const Locale& locale);

  // A local date with the current date format.
  String FormatDate(std::uint32_t secondsSince1970) const;
  // A duration with interval (under one day), interval_day (one day) or interval_days (two and
  // more); the day count fills the "%d" that the "%%d" of those formats becomes.
  String FormatDuration(std::uint32_t seconds) const;

  const LocaleFormat& Current() const { return current_; }
  // The formatter of a style (styles outside 0-4 give style 1).
  const NumberFormat& Formatter(std::int32_t style) const;
  const NumberFormat& CurrencyFormat() const { return Formatter(current_.currencyStyle); }
  const NumberFormat& QuantityFormat() const { return Formatter(current_.quantityStyle); }

  const CharMap& Capitalization() const { return capitalization_; }

  // The format table (tests and tools).
  const std::unordered_map<Locale, LocaleFormat>& Table() const { return table_; }
  // Adds the records of a parsed "langs.json" (the first record of a locale wins).
  void AddRecords(const rapidjson::Value& document);

 private:
  std::array<std::unique_ptr<NumberFormat>, kNumberStyleCount> formatters_;
  std::unordered_map<Locale, LocaleFormat> table_;
  LocaleFormat current_;
  CharMap capitalization_;
  CharMap decapitalization_;
  CharMap noAccent_;
  const LocalizationManager& manager_;
};

}  // namespace kiv
