/*
 * Reads the booster table of the design document into rows keyed by type and keeps, per row, one
 * value for each character, picked from the row's multipliers by that character's level. Parse
 * creates these values; level changes and profile loads only replace existing ones, so they have
 * no effect before it. The list of stored types is separate from the rows and travels to and from
 * the profile as raw bytes.
 */
#include "Boosters/ConsumablesDB.h"

#include <pugixml.hpp>

#include <cctype>

#include "Boosters/BoosterDef.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"
#include "mirel/RecordDB.h"

const kiv::String ConsumablesDB::kBoostersTypesStored("BoostersTypesStored");

namespace {
ConsumablesDB* g_instance = nullptr;

bool EqualsNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    // The casts matter: tolower is undefined for negative values, which a plain char above 127 can
    // have.
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  // True only if both texts ended together: "Yes" against "Yesterday" stops at the "t" and gives
  // false.
  return *a == *b;
}

// A missing attribute reads as empty text, so it counts as not matching the word.
bool Is(const pugi::xml_node& row, const char* attribute, const char* word) {
  return EqualsNoCase(row.attribute(attribute).as_string(), word);
}

kiv::String Text(const pugi::xml_node& row, const char* attribute) {
  const char* value = row.attribute(attribute).as_string();
  return *value ? kiv::String(value) : kiv::String();
}

std::int32_t ParseLevelParameterType(const char* text) {
  if (EqualsNoCase(text, "None")) return kLevelValueNone;
  if (EqualsNoCase(text, "Duration")) return kLevelValueDuration;
  if (EqualsNoCase(text, "Power")) return kLevelValuePower;
  // A missing attribute ends up here too, as empty text; a row without a level value has to spell
  // out "None" to avoid the log entry.
  KIV_LOG(kiv::kLogError, "[ParameterTypeByLevelDef] Name of value is wrong or unhandled. Value - '%s'.", text);
  return kLevelValueNone;
}

// The table of the design database: a top-level element, or a child of the document's root.
pugi::xml_node DesignTable(const pugi::xml_document& document, const char* name) {
  const pugi::xml_node top = document.child(name);
  return top ? top : document.document_element().child(name);
}
}  // namespace

ConsumablesDB::ConsumablesDB() : roster_(CharactersManager::Instance()) {
  g_instance = this;
  if (roster_) roster_->levelListeners.Add(this);
}

ConsumablesDB::~ConsumablesDB() {
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->GetProfile()->RemoveSavedPart(this);
  // The remembered roster may already be destroyed, so its pointer is only compared with the
  // current instance and used when they match.
  if (roster_ && CharactersManager::Instance() == roster_) roster_->levelListeners.Remove(this);
  // A table created later has published itself in the meantime and must stay reachable.
  if (g_instance == this) g_instance = nullptr;
}

ConsumablesDB* ConsumablesDB::Instance() { return g_instance; }

void ConsumablesDB::Parse(const pugi::xml_document& document) {
  spawnable_.clear();
  rows_.clear();
  const CharactersManager* roster = CharactersManager::Instance();
  for (const pugi::xml_node& row : DesignTable(document, "Boosters").children()) {
    // Comments and text between the rows are nodes as well and must not become rows.
    if (row.type() != pugi::node_element) continue;
    BoosterInfo info;
    BoosterDef::ParseBoosterType(Text(row, "Name"), info.type);
    info.spawn = Is(row, "Spawn", "Yes");
    if (info.spawn) spawnable_.push_back(info.type);
    if (rows_.count(info.type) != 0) {
      // A later row of a type is dropped: only its spawn entry and its level type's check remain.
      ParseLevelParameterType(row.attribute("LevelParameterType").as_string());
      continue;
    }
    info.manualActivation = Is(row, "Activation", "Manual");
    info.removeAfterDie = Is(row, "RemoveAfterDie", "Yes");
    info.skill = row.attribute("Skill").as_bool();
    info.ringsToActivate = row.attribute("RingsToActivate").as_int();
    info.iconButton = Text(row, "IconButton");
    info.iconChunk = Text(row, "IconChunk");
    info.nameLocalization = Text(row, "NameLocalization");
    info.descriptionLocalization = Text(row, "DescriptionLocalization");
    std::int32_t index = 0;
    for (const pugi::xml_node& level : row.children()) {
      if (level.type() != pugi::node_element) continue;
      // The position among the child elements decides the level, not anything written in them: the
      // first child is index 0, level 1.
      info.multiplierByLevel[index++] = level.attribute("Multiplier").as_float();
    }
    info.levelParameterType = ParseLevelParameterType(row.attribute("LevelParameterType").as_string());
    if (roster && !info.multiplierByLevel.empty()) {
      for (std::int32_t c = 0; c < CharactersManager::kCharacterCount; ++c) {
        // Levels count from 1 and the indexes from 0, so a character at level 3 takes entry 2.
        // Without such an entry the character gets no value in this row.
        const auto entry = info.multiplierByLevel.find(roster->GetCharacterLevel(c) - 1);
        if (entry != info.multiplierByLevel.end()) info.valueByCharacter[c] = entry->second;
      }
    }
    rows_.emplace(info.type, std::move(info));
  }
  for (std::int32_t type : {0, 1, 2, 3}) storedTypes_.push_back(type);
}

const BoosterInfo* ConsumablesDB::GetBoosterInfo(std::int32_t type) const {
  const auto found = rows_.find(type);
  return found == rows_.end() ? nullptr : &found->second;
}

void ConsumablesDB::OnCharacterLevelChanged(std::int32_t id, std::int32_t level) {
  // Level 0 or below has no entry, so the values stay as they are.
  if (level <= 0) return;
  for (auto& [type, info] : rows_) {
    const auto value = info.valueByCharacter.find(id);
    const auto entry = info.multiplierByLevel.find(level - 1);
    // A character without a value from Parse gets none here, and a level beyond the row's entries
    // keeps the previous value: with five entries, level 6 looks for index 5 and changes nothing.
    if (value != info.valueByCharacter.end() && entry != info.multiplierByLevel.end()) value->second = entry->second;
  }
}

void ConsumablesDB::ApplyCharacterLevels() {
  const CharactersManager* roster = CharactersManager::Instance();
  if (!roster) return;
  for (std::int32_t c = 0; c < CharactersManager::kCharacterCount; ++c)
    OnCharacterLevelChanged(c, roster->GetCharacterLevel(c));
}

void ConsumablesDB::SaveStoredTypes(RecordDB& records) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(storedTypes_.size());
  // One byte holds types 0 to 255 unchanged; a negative type would not survive, as -1 is written
  // as 255.
  for (std::int32_t type : storedTypes_) bytes.push_back(static_cast<std::uint8_t>(type & 0xff));
  records.Remove(kBoostersTypesStored);  // a record of another type is replaced
  records.Set(kBoostersTypesStored, RecordDB::Record::Binary(bytes.data(), bytes.size()));
}

void ConsumablesDB::LoadStoredTypes(RecordDB& records) {
  const RecordDB::Record& stored = records.Find(kBoostersTypesStored);
  // A record that is absent, of another kind or empty leaves the current list alone, so saving an
  // empty list does not empty it on the next load.
  if (stored.type != RecordDB::kBinary || stored.bytes.size == 0) return;
  storedTypes_.clear();
  const auto* bytes = stored.bytes.data;
  for (std::size_t i = 0; i < stored.bytes.size; ++i) storedTypes_.push_back(bytes[i]);
}
