#pragma once
// A tournament event definition and its leaderboard configuration, as the player profile keeps them
// in nested records of its record tree. Records are read leniently: a missing key, or one of
// another type, reads as false, 0 or the empty text; list entries that are not nested records are
// skipped, and a stored count never takes more entries than the record holds (a negative one reads
// as 0).
#include <cstdint>
#include <map>
#include <vector>

#include "Profile/TournamentAwards.h"
#include "core/KivString.h"
#include "text/Locale.h"

class RecordDB;

// Locales in order of language, then script, then region, each a signed 32-bit word.
struct LocaleOrder {
  bool operator()(const kiv::Locale& a, const kiv::Locale& b) const {
    if (a.language != b.language) return a.language < b.language;
    if (a.script != b.script) return a.script < b.script;
    return a.region < b.region;
  }
};

// The record "tournamentInfo": "leaderboardName", "leaderboardType", "delivery" (string),
// "leaderboardGroupSize" (int32), "isLeaderboardAscending" (bool), "awardsSize" (int32) and one
// nested "tournamentAward_%u" per award tier.
struct TournamentLeaderboardConfig {
  std::vector<TournamentAwards> awards;
  kiv::String leaderboardName;
  kiv::String leaderboardType;
  kiv::String delivery;
  std::int32_t leaderboardGroupSize = 0;
  bool isLeaderboardAscending = false;

  void Load(const RecordDB& record);
  void Save(RecordDB& record) const;
};

// The record of one definition, keys in the order Save sets them: "isValid" (bool), "id", "name",
// "version", "eventDef", "carFilter", "freeCarFilter" (string), "textsSize" (int32) and one nested
// "text_%u" per text in locale order ("loc": the locale's file-name form, "text"), "gameModeType",
// "energyAmount", "vipPassLevel" (int32), "startDate" and "endDate" (int32: the low 32 bits),
// "tournamentInfo" (nested), "awardsSize" (int32) and one nested "milestoneAward_%u" per milestone
// award.
struct TournamentEventDef {
  bool isValid = false;
  kiv::String id;
  kiv::String name;
  kiv::String version;
  kiv::String eventDef;
  kiv::String carFilter;
  kiv::String freeCarFilter;
  std::map<kiv::Locale, kiv::String, LocaleOrder> texts;  // at most one per locale
  std::int32_t gameModeType = 0;
  std::int32_t energyAmount = 0;
  std::int32_t vipPassLevel = 0;
  std::int64_t startDate = 0;
  std::int64_t endDate = 0;
  TournamentLeaderboardConfig tournamentInfo;
  std::vector<EventAward> milestoneAwards;

  // Fills the definition from its record. Texts are added to those already held (the first text
  // read for a locale stays); the leaderboard configuration is read only from a nested
  // "tournamentInfo"; the milestone awards are replaced.
  void Load(const RecordDB& record);
  // Sets every key into the given record, newly made by the caller.
  void Save(RecordDB& record) const;
};
