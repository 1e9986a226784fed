/*
 * Moves the tournament event lists and the registered parts between the profile and a record tree.
 * Each list becomes a nested record holding a count and one numbered record per entry, and loading
 * rebuilds the lists from those. The parts follow the lists, in registration order, and work on
 * the same root record, so their keys must differ from the three list keys and from one another's.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "Profile/PlayerProfile.h"
#include "Profile/ProfileParts.h"
#include "Profile/TournamentEventDef.h"
#include "mirel/RecordDB.h"

namespace {

// Saving and loading share these names; changing one makes lists stored under the old name load as
// empty.
constexpr char kActiveKey[] = "tournamentEvents";
constexpr char kInactiveKey[] = "inactiveTournamentEvents";
constexpr char kRewardKey[] = "rewardTournamentEvents";
constexpr char kEventsSize[] = "eventsSize";
constexpr char kEventInfosSize[] = "eventInfosSize";
constexpr char kScoreKey[] = "awardEventInfoScore";

// The cast matches %u, since size_t may be wider than unsigned. The longest key,
// "tournamentEvent_" with ten digits, takes 27 bytes with its terminator.
kiv::String IndexedKey(const char* format, std::size_t index) {
  char key[64];
  std::snprintf(key, sizeof key, format, static_cast<unsigned>(index));
  return kiv::String(key);
}

// The entries under a list's count: the count when it is an int32, bounded by the entries the
// list holds (0 when negative).
std::size_t CountOf(const RecordDB& list, const char* key) {
  const RecordDB::Record& found = list.Find(kiv::String(key));
  const std::int32_t stored = found.type == RecordDB::kInt32 ? found.AsInt32() : 0;
  // Must precede the cast: -1 as size_t would be huge and pass as the full record count.
  if (stored <= 0) return 0;
  // The count record is itself among the records, so the bound can be one too high: 3 entries
  // stored with a count of 1000 give 4, and the loader skips the index it doesn't find.
  return std::min(static_cast<std::size_t>(stored), list.GetRecords().size());
}

// The returned pointer is borrowed from the record and is valid only while that record keeps its
// tree.
const RecordDB* NestedOf(const RecordDB& record, const kiv::String& key) {
  const RecordDB::Record& found = record.Find(key);
  return found.type == RecordDB::kTree ? found.tree.get() : nullptr;
}

void SaveDefinitions(RecordDB& records, const char* key,
                     const std::vector<std::shared_ptr<TournamentEventDef>>& definitions) {
  auto list = std::make_shared<RecordDB>();
  list->Set(kiv::String(kEventsSize), RecordDB::Record::Int32(static_cast<std::int32_t>(definitions.size())));
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    auto entry = std::make_shared<RecordDB>();
    // A null definition still writes an empty record, so the indexes match the count; it comes
    // back as a definition loaded from an empty record, not as null.
    if (definitions[i]) definitions[i]->Save(*entry);
    list->Set(IndexedKey("tournamentEvent_%u", i), RecordDB::Record::Tree(entry));
  }
  records.Set(kiv::String(key), RecordDB::Record::Tree(list));
}

std::vector<std::shared_ptr<TournamentEventDef>> LoadDefinitions(const RecordDB& records, const char* key) {
  std::vector<std::shared_ptr<TournamentEventDef>> definitions;
  const RecordDB* list = NestedOf(records, kiv::String(key));
  if (!list) return definitions;
  const std::size_t count = CountOf(*list, kEventsSize);
  for (std::size_t i = 0; i < count; ++i) {
    const RecordDB* entry = NestedOf(*list, IndexedKey("tournamentEvent_%u", i));
    // Skipped entries leave no gap: if only 0 and 2 are readable, they become positions 0 and 1,
    // and the next save renumbers them.
    if (!entry) continue;
    auto definition = std::make_shared<TournamentEventDef>();
    definition->Load(*entry);
    definitions.push_back(std::move(definition));
  }
  return definitions;
}

}  // namespace

void PlayerProfile::AddSavedPart(RecordSerializable* part) {
  // Null is ignored, and a second registration too, which would otherwise save and load the part
  // twice.
  if (part && std::find(savedParts_.begin(), savedParts_.end(), part) == savedParts_.end()) savedParts_.push_back(part);
}

// An unregistered part is no error. Parts must not be added or removed from within their own save
// or load calls, because those loops iterate over this vector.
void PlayerProfile::RemoveSavedPart(RecordSerializable* part) { std::erase(savedParts_, part); }

void PlayerProfile::Save(RecordDB& records) {
  SaveDefinitions(records, kActiveKey, tournamentEvents);
  SaveDefinitions(records, kInactiveKey, inactiveTournamentEvents);
  auto rewards = std::make_shared<RecordDB>();
  rewards->Set(kiv::String(kEventInfosSize),
               RecordDB::Record::Int32(static_cast<std::int32_t>(rewardTournamentEvents.size())));
  for (std::size_t i = 0; i < rewardTournamentEvents.size(); ++i) {
    // The definition's keys, and the score beside them in the same record.
    auto entry = std::make_shared<RecordDB>();
    if (rewardTournamentEvents[i].definition) rewardTournamentEvents[i].definition->Save(*entry);
    entry->Set(kiv::String(kScoreKey), RecordDB::Record::Int32(rewardTournamentEvents[i].score));
    rewards->Set(IndexedKey("awardEventInfo_%u", i), RecordDB::Record::Tree(entry));
  }
  records.Set(kiv::String(kRewardKey), RecordDB::Record::Tree(rewards));
  for (RecordSerializable* part : savedParts_) part->SaveToRecord(records);
}

void PlayerProfile::Load(RecordDB& records) {
  tournamentEvents = LoadDefinitions(records, kActiveKey);
  inactiveTournamentEvents = LoadDefinitions(records, kInactiveKey);
  // Cleared before the lookup, so a tree without the reward record leaves the list empty instead
  // of keeping old awards.
  rewardTournamentEvents.clear();
  if (const RecordDB* rewards = NestedOf(records, kiv::String(kRewardKey))) {
    const std::size_t count = CountOf(*rewards, kEventInfosSize);
    for (std::size_t i = 0; i < count; ++i) {
      const RecordDB* entry = NestedOf(*rewards, IndexedKey("awardEventInfo_%u", i));
      if (!entry) continue;
      TournamentAwardEntry award;
      award.definition = std::make_shared<TournamentEventDef>();
      award.definition->Load(*entry);
      const RecordDB::Record& score = entry->Find(kiv::String(kScoreKey));
      award.score = score.type == RecordDB::kInt32 ? score.AsInt32() : 0;
      rewardTournamentEvents.push_back(std::move(award));
    }
  }
  for (RecordSerializable* part : savedParts_) part->LoadFromRecord(records);
  // A separate pass, so that a part's follow-up work can rely on the other parts being loaded
  // already.
  for (RecordSerializable* part : savedParts_) part->AfterProfileLoad();
}

// Releases only the profile's share; a definition someone else still holds stays alive.
void PlayerProfile::ResetTournamentEvents() {
  tournamentEvents.clear();
  inactiveTournamentEvents.clear();
  rewardTournamentEvents.clear();
}
