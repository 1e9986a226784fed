/*
 * Holds a fixed array of booster slots, each with a type number and a count, and moves it to and
 * from a record tree. Saving writes one subtree per slot, keyed by the slot's index in decimal,
 * with the type stored as a name rather than a number. Loading turns the name back into a number
 * through the same table. Lookups by type scan the slots in order, so the first slot holding a
 * type decides its count.
 */
#include <cstdio>

#include "Profile/InventoryItems.h"
#include "Profile/ProfileRecordIO.h"
#include "core/KivString.h"
#include "mirel/RecordDB.h"

namespace {
// The position in this table is the type number, so "Spring" is 1. Saves hold the names:
// reordering entries changes the number a saved name loads as, and renaming one makes older saves
// miss it.
constexpr const char* kTypeNames[] = {"Magnet",
                                      "Spring",
                                      "Invincible",
                                      "TimeFreeze",
                                      "ConvertCollectiblesRings",
                                      "ConvertEnemies",
                                      "InvincibilityMagnet"};
constexpr std::int32_t kNamedTypes = static_cast<std::int32_t>(sizeof kTypeNames / sizeof kTypeNames[0]);

kiv::String SlotKey(std::size_t index) {
  char key[16];
  std::snprintf(key, sizeof key, "%d", static_cast<int>(index));
  return kiv::String(key);
}
}  // namespace

const char* BoosterInventory::TypeName(std::int32_t type) {
  return type >= 0 && type < kNamedTypes ? kTypeNames[type] : "";
}

// Compares without regard to ASCII case, so "timefreeze" gives 3. A name that matches no entry
// gives kEmptyType.
std::int32_t BoosterInventory::ParseType(std::string_view name) {
  for (std::int32_t type = 0; type < kNamedTypes; ++type) {
    const std::string_view candidate = kTypeNames[type];
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < name.size(); ++i) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      same = lower(candidate[i]) == lower(name[i]);
    }
    if (same) return type;
  }
  return kEmptyType;
}

void BoosterInventory::Clear() {
  for (BoosterInventoryEntry& entry : entries) entry = BoosterInventoryEntry{};
}

void BoosterInventory::Set(std::uint32_t index, std::int32_t type, std::int32_t count) {
  if (index >= entries.size()) return;
  entries[index] = BoosterInventoryEntry{type, count};
}

std::int32_t BoosterInventory::GetCount(std::int32_t type) const {
  for (const BoosterInventoryEntry& entry : entries) {
    if (entry.type == type) return entry.count;
  }
  return 0;
}

// Keeps one slot as the holder of the count: with type 2 in two slots counting 3 and 4, setting 5
// leaves 5 and 0. Nothing happens when no slot has the type.
void BoosterInventory::SetCount(std::int32_t type, std::int32_t count) {
  bool first = true;
  for (BoosterInventoryEntry& entry : entries) {
    if (entry.type != type) continue;
    entry.count = first ? count : 0;
    first = false;
  }
}

void BoosterInventory::RemoveType(std::int32_t type) {
  for (BoosterInventoryEntry& entry : entries) {
    if (entry.type == type) entry = BoosterInventoryEntry{};
  }
}

void BoosterInventory::Serialize(RecordDB& tree) const {
  tree.Clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto slot = std::make_shared<RecordDB>();
    slot->Set(kiv::String("type"), RecordDB::Record::String(TypeName(entries[i].type)));
    slot->Set(kiv::String("count"), RecordDB::Record::Int32(entries[i].count));
    tree.Set(SlotKey(i), RecordDB::Record::Tree(slot));
  }
}

// Slots are not cleared first: a slot or field absent from the tree keeps its present value.
void BoosterInventory::Deserialize(const RecordDB& tree) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RecordDB::Record& found = tree.Find(SlotKey(i));
    if (found.type != RecordDB::kTree || !found.tree) continue;
    const RecordDB& slot = *found.tree;
    if (slot.Exists(kiv::String("type"))) entries[i].type = ParseType(profile_records::Text(slot, "type"));
    if (slot.Exists(kiv::String("count"))) entries[i].count = profile_records::Int32(slot, "count", 0);
  }
}
