#pragma once
// ConsumablesDB: the consumables table, one row (BoosterInfo) per booster type, read once at
// start-up from the "Boosters" table of the game design database: how the booster is activated,
// whether it survives the character's death, whether it may be spawned as a collectible, whether it
// is a character skill (and after how many rings), its icons and texts, and a per-level value that
// scales its duration or its power for each character. It also keeps the spawnable types and the
// stored-types list that the player profile saves under "BoostersTypesStored". One instance,
// reachable process-wide while it exists; it follows the roster's level changes.
#include <cstdint>
#include <map>
#include <vector>

#include "Characters/CharactersManager.h"
#include "Profile/ProfileParts.h"
#include "core/KivString.h"

namespace pugi {
class xml_document;
}

// Which booster parameter a row's per-level value sets.
enum ParameterTypeByLevelDef : std::int32_t { kLevelValueNone = 0, kLevelValueDuration = 1, kLevelValuePower = 2 };

struct BoosterInfo {
  std::int32_t type = 8;          // "Name"; 8 when it names no booster
  bool manualActivation = false;  // "Activation" "Manual" (any case)
  bool removeAfterDie = false;    // "RemoveAfterDie" "Yes" (any case)
  bool spawn = false;             // "Spawn" "Yes" (any case)
  bool skill = false;             // "Skill", an XML boolean
  std::int32_t ringsToActivate = 0;
  kiv::String iconButton;
  kiv::String iconChunk;
  kiv::String nameLocalization;
  kiv::String descriptionLocalization;
  std::int32_t levelParameterType = kLevelValueNone;
  std::map<std::int32_t, float> valueByCharacter;   // character id → the value at its level
  std::map<std::int32_t, float> multiplierByLevel;  // level index (0 = level 1) → "Multiplier"
};

class ConsumablesDB : public DataDB, public RecordSerializable, public CharacterLevelListener {
  DECLARE_TYPE_IDENTITY(ConsumablesDB, "ConsumablesDB", DataDB, RecordSerializable)
 public:
  static const kiv::String kBoostersTypesStored;  // "BoostersTypesStored"

  // Publishes the table and follows the roster's level changes while the roster exists.
  ConsumablesDB();
  ~ConsumablesDB() override;
  ConsumablesDB(const ConsumablesDB&) = delete;
  ConsumablesDB& operator=(const ConsumablesDB&) = delete;
  static ConsumablesDB* Instance();

  // Builds the rows from the document's "Boosters" table (the first row of a type wins), then puts
  // 0, 1, 2 and 3 on the stored-types list.
  void Parse(const pugi::xml_document& document);
  // The row of a type, or null.
  const BoosterInfo* GetBoosterInfo(std::int32_t type) const;
  const std::map<std::int32_t, BoosterInfo>& Rows() const { return rows_; }
  // The types whose Spawn is set, in row order (a dropped duplicate row's type included).
  const std::vector<std::int32_t>& GetSpawnable() const { return spawnable_; }
  const std::vector<std::int32_t>& GetStoredTypes() const { return storedTypes_; }

  // Every row with a value for the character and a level entry for the level takes that entry.
  void OnCharacterLevelChanged(std::int32_t id, std::int32_t level) override;
  // OnCharacterLevelChanged for characters 0 to 8 at their current levels; nothing without a roster.
  void ApplyCharacterLevels();

  // "BoostersTypesStored": one byte per stored type. Loading replaces the list with the stored
  // bytes (when there are any), so a save and load cycle keeps it as it was.
  void SaveStoredTypes(RecordDB& records);
  void LoadStoredTypes(RecordDB& records);
  void SaveToRecord(RecordDB& records) override { SaveStoredTypes(records); }
  void LoadFromRecord(RecordDB& records) override { LoadStoredTypes(records); }
  void AfterProfileLoad() override { ApplyCharacterLevels(); }

 private:
  std::map<std::int32_t, BoosterInfo> rows_;
  std::vector<std::int32_t> spawnable_;
  std::vector<std::int32_t> storedTypes_;
  CharactersManager* roster_ = nullptr;  // the roster this table listens to
};
