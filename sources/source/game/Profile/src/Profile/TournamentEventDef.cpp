/*
 * Converts tournament definitions between their structs and nested records. Loading runs from the
 * definition down to its leaderboard configuration, then to the award tiers and their gifts;
 * saving takes the same path and wraps each level in a new record. Lists are stored as a count
 * plus numbered keys, so the count and the key format must agree between Load and Save.
 */
#include "Profile/TournamentEventDef.h"

#include <cstdio>
#include <memory>
#include <string>

#include "mirel/RecordDB.h"

namespace {

const RecordDB::Record& Get(const RecordDB& record, const char* key) { return record.Find(kiv::String(key)); }

std::int32_t Int32Of(const RecordDB& record, const char* key) {
  const RecordDB::Record& found = Get(record, key);
  return found.type == RecordDB::kInt32 ? found.AsInt32() : 0;
}

bool BoolOf(const RecordDB& record, const char* key) {
  const RecordDB::Record& found = Get(record, key);
  return found.type == RecordDB::kBool && found.AsBool();
}

kiv::String StringOf(const RecordDB& record, const char* key) { return Get(record, key).GetString(kiv::String()); }

// The number is formatted as unsigned int and the format needs exactly one %u; index 2 with
// "text_%u" gives "text_2".
kiv::String IndexedKey(const char* format, std::size_t index) {
  char key[64];
  std::snprintf(key, sizeof key, format, static_cast<unsigned>(index));
  return kiv::String(key);
}

// The count stored under the key, bounded by the entries the record holds; 0 when negative.
std::size_t CountOf(const RecordDB& record, const char* key) {
  const std::int32_t stored = Int32Of(record, key);
  // The sign is tested before the cast to size_t, where a negative count would turn into a huge
  // one. With 3 entries present, a stored 5 gives 3 and a stored -1 gives 0.
  if (stored <= 0) return 0;
  const std::size_t present = record.GetRecords().size();
  return static_cast<std::size_t>(stored) < present ? static_cast<std::size_t>(stored) : present;
}

// The nested record of the entry, or null when the entry is missing or not nested.
const RecordDB* NestedOf(const RecordDB& record, const kiv::String& key) {
  const RecordDB::Record& found = record.Find(key);
  // The pointer is borrowed from the record and must not be kept beyond it. It is also null when
  // the entry's tree pointer is empty, so one test by the caller covers every case.
  return found.type == RecordDB::kTree ? found.tree.get() : nullptr;
}

void SetString(RecordDB& record, const char* key, const kiv::String& text) {
  record.Set(kiv::String(key), RecordDB::Record::String(std::string(text.View())));
}

void SetInt32(RecordDB& record, const char* key, std::int32_t value) {
  record.Set(kiv::String(key), RecordDB::Record::Int32(value));
}

}  // namespace

void TournamentLeaderboardConfig::Load(const RecordDB& record) {
  leaderboardName = StringOf(record, "leaderboardName");
  leaderboardType = StringOf(record, "leaderboardType");
  delivery = StringOf(record, "delivery");
  leaderboardGroupSize = Int32Of(record, "leaderboardGroupSize");
  isLeaderboardAscending = BoolOf(record, "isLeaderboardAscending");
  // Cleared first because the loop appends; a second Load would otherwise double the tiers.
  awards.clear();
  const std::size_t count = CountOf(record, "awardsSize");
  for (std::size_t i = 0; i < count; ++i) {
    const RecordDB* tier = NestedOf(record, IndexedKey("tournamentAward_%u", i));
    // A skipped tier leaves no gap: with awardsSize 3 and tournamentAward_1 missing, tiers 0 and 2
    // land at positions 0 and 1, and the next Save numbers them that way.
    if (!tier) continue;
    awards.emplace_back();
    awards.back().Load(*tier);
  }
}

void TournamentLeaderboardConfig::Save(RecordDB& record) const {
  SetString(record, "leaderboardName", leaderboardName);
  SetString(record, "leaderboardType", leaderboardType);
  SetString(record, "delivery", delivery);
  SetInt32(record, "leaderboardGroupSize", leaderboardGroupSize);
  record.Set(kiv::String("isLeaderboardAscending"), RecordDB::Record::Bool(isLeaderboardAscending));
  SetInt32(record, "awardsSize", static_cast<std::int32_t>(awards.size()));
  for (std::size_t i = 0; i < awards.size(); ++i) {
    auto tier = std::make_shared<RecordDB>();
    awards[i].Save(*tier);
    record.Set(IndexedKey("tournamentAward_%u", i), RecordDB::Record::Tree(tier));
  }
}

void TournamentEventDef::Load(const RecordDB& record) {
  isValid = BoolOf(record, "isValid");
  id = StringOf(record, "id");
  name = StringOf(record, "name");
  version = StringOf(record, "version");
  eventDef = StringOf(record, "eventDef");
  carFilter = StringOf(record, "carFilter");
  freeCarFilter = StringOf(record, "freeCarFilter");
  const std::size_t textCount = CountOf(record, "textsSize");
  for (std::size_t i = 0; i < textCount; ++i) {
    const RecordDB* entry = NestedOf(record, IndexedKey("text_%u", i));
    if (!entry) continue;
    const kiv::Locale locale = kiv::Locale::Parse(StringOf(*entry, "loc"));
    // emplace does not overwrite, so of two entries whose "loc" parses to the same language,
    // script and region, the lower index wins.
    texts.emplace(locale, StringOf(*entry, "text"));
  }
  gameModeType = Int32Of(record, "gameModeType");
  energyAmount = Int32Of(record, "energyAmount");
  vipPassLevel = Int32Of(record, "vipPassLevel");
  // Both dates are read as signed 32-bit values and widened to 64 bits, so only values within the
  // int32 range come back from a save unchanged.
  startDate = Int32Of(record, "startDate");
  endDate = Int32Of(record, "endDate");
  // Without the nested record the configuration already held stays as it is.
  if (const RecordDB* info = NestedOf(record, kiv::String("tournamentInfo"))) tournamentInfo.Load(*info);
  milestoneAwards.clear();
  const std::size_t awardCount = CountOf(record, "awardsSize");
  for (std::size_t i = 0; i < awardCount; ++i) {
    const RecordDB* award = NestedOf(record, IndexedKey("milestoneAward_%u", i));
    // Built in place through the constructor that loads from a record.
    if (award) milestoneAwards.emplace_back(*award);
  }
}

void TournamentEventDef::Save(RecordDB& record) const {
  record.Set(kiv::String("isValid"), RecordDB::Record::Bool(isValid));
  SetString(record, "id", id);
  SetString(record, "name", name);
  SetString(record, "version", version);
  SetString(record, "eventDef", eventDef);
  SetString(record, "carFilter", carFilter);
  SetString(record, "freeCarFilter", freeCarFilter);
  SetInt32(record, "textsSize", static_cast<std::int32_t>(texts.size()));
  // Counted by hand because the map has no positions. Its locale order decides the numbering, so
  // the same texts get the same keys whatever order they were added in.
  std::size_t index = 0;
  for (const auto& [locale, text] : texts) {
    auto entry = std::make_shared<RecordDB>();
    // Must stay a form that Locale::Parse can read, since Load rebuilds the map key from it.
    SetString(*entry, "loc", locale.FileName());
    SetString(*entry, "text", text);
    record.Set(IndexedKey("text_%u", index++), RecordDB::Record::Tree(entry));
  }
  SetInt32(record, "gameModeType", gameModeType);
  SetInt32(record, "energyAmount", energyAmount);
  SetInt32(record, "vipPassLevel", vipPassLevel);
  // Times are stored as their low 32 bits.
  SetInt32(record, "startDate", static_cast<std::int32_t>(static_cast<std::uint32_t>(startDate & 0xffffffff)));
  SetInt32(record, "endDate", static_cast<std::int32_t>(static_cast<std::uint32_t>(endDate & 0xffffffff)));
  // Written even when the configuration holds only defaults, so loading a saved record always
  // replaces the configuration.
  auto info = std::make_shared<RecordDB>();
  tournamentInfo.Save(*info);
  record.Set(kiv::String("tournamentInfo"), RecordDB::Record::Tree(info));
  // The same key name counts the award tiers inside "tournamentInfo"; the two do not clash because
  // that is a separate nested record.
  SetInt32(record, "awardsSize", static_cast<std::int32_t>(milestoneAwards.size()));
  for (std::size_t i = 0; i < milestoneAwards.size(); ++i) {
    auto award = std::make_shared<RecordDB>();
    milestoneAwards[i].Save(*award);
    record.Set(IndexedKey("milestoneAward_%u", i), RecordDB::Record::Tree(award));
  }
}
