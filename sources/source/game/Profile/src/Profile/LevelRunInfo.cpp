/*
 * Keeps the player's items and the record of the current run, and converts the items to and from
 * profile records. AddItem, RemoveItem and loading all file entries through AddToList, which
 * decides between merging and appending. AddItem and RemoveItem then notify the profile through
 * MarkChanged, whereas Clear and LoadFromRecord do not. The run record holds reward totals and a
 * star set that it reads from the missions and writes back on commit.
 */
#include "Profile/LevelRunInfo.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "Profile/ProfileManager.h"
#include "Profile/ProfileRecordIO.h"
#include "core/Saturate.h"
#include "mirel/RecordDB.h"

namespace pr = profile_records;

namespace {

InventoryMgr* g_instance = nullptr;

constexpr char kCurrentKey[] = "ItemsCurrent";
constexpr char kUsedKey[] = "ItemsUsed";
constexpr char kSizeKey[] = "Size";

std::string ItemKey(std::size_t index) {
  // The longest key, "Item_" with a 20-digit index and the terminator, takes 26 bytes.
  char key[32];
  std::snprintf(key, sizeof key, "%s%zu", "Item_", index);
  return key;
}

// The int32 of a present record (0 for another kind); false when missing.
bool ReadInt(const RecordDB& tree, const char* key, std::int32_t& value) {
  const RecordDB::Record& record = tree.Find(kiv::String(key));
  if (record.type == RecordDB::kNone) return false;
  value = record.type == RecordDB::kInt32 ? record.AsInt32() : 0;
  return true;
}

// Returns false and leaves value alone when the record is missing, so a loaded item keeps the
// value it was constructed with.
bool ReadBool(const RecordDB& tree, const char* key, bool& value) {
  const RecordDB::Record& record = tree.Find(kiv::String(key));
  if (record.type == RecordDB::kNone) return false;
  value = record.type == RecordDB::kBool && record.AsBool();
  return true;
}

// The concrete class must exist before loading, because each subclass reads its extra field under
// its own key. The zeros and the loaded reason are placeholders that the stored records replace.
// The default branch serves egg fragments, as the caller passes only 0 to 3.
std::unique_ptr<InventoryItem> MakeStoredItem(std::int32_t itemType) {
  switch (itemType) {
    case InventoryItem::kCharacterCard:
      return std::make_unique<ItemCharacterCard>(0, 1, InventoryItem::kReasonLoaded);
    case InventoryItem::kBuddyCard:
      return std::make_unique<ItemBuddyCard>(0, 1, InventoryItem::kReasonLoaded);
    case InventoryItem::kBooster:
      return std::make_unique<ItemBooster>(0, 1, InventoryItem::kReasonLoaded);
    default:
      return std::make_unique<ItemBonusEggFragment>(1, InventoryItem::kReasonLoaded);
  }
}

}  // namespace

// ---- items ----

const char* InventoryItem::TypeName(std::int32_t itemType) {
  static constexpr const char* kNames[] = {"CharacterCard", "BuddyCard", "Booster", "BonusGachaEggFragment"};
  return itemType >= 0 && itemType < kTypeCount ? kNames[itemType] : "";
}

bool InventoryItem::IsEqual(const InventoryItem& other) const {
  return itemType == other.itemType && reason == other.reason;
}

void InventoryItem::SaveToRecord(RecordDB& records) {
  pr::Put(records, "Reason", RecordDB::Record::Int32(reason));
  pr::Put(records, "Amount", RecordDB::Record::Int32(amount));
  pr::Put(records, "Used", RecordDB::Record::Bool(used));
  // The spelling "Stacable" is the stored key and must match the one in LoadFromRecord. Changing
  // only one of them would leave the flag at its constructed value after a load.
  pr::Put(records, "Stacable", RecordDB::Record::Bool(stackable));
}

void InventoryItem::LoadFromRecord(RecordDB& records) {
  ReadInt(records, "Reason", reason);
  ReadInt(records, "Amount", amount);
  ReadBool(records, "Used", used);
  ReadBool(records, "Stacable", stackable);
}

template <class Self, std::int32_t Type>
void InventoryItemWithField<Self, Type>::SaveToRecord(RecordDB& records) {
  InventoryItem::SaveToRecord(records);
  pr::Put(records, Self::kFieldKey, RecordDB::Record::Int32(Field()));
}

template <class Self, std::int32_t Type>
void InventoryItemWithField<Self, Type>::LoadFromRecord(RecordDB& records) {
  InventoryItem::LoadFromRecord(records);
  ReadInt(records, Self::kFieldKey, Field());
}

// The template bodies above are visible only in this source file, so each class that uses them
// needs an instantiation here. A new item class without one fails to link.
template class InventoryItemWithField<ItemCharacterCard, InventoryItem::kCharacterCard>;
template class InventoryItemWithField<ItemBuddyCard, InventoryItem::kBuddyCard>;
template class InventoryItemWithField<ItemBooster, InventoryItem::kBooster>;

// ---- the run record ----

void LevelRunInfo::Reset() {
  ringsHeld =
      RewardData{RewardData::kSoftCurrencyKind, RewardData::kNoCharacter, kiv::String(), RewardData::kNoBooster, 0};
  ringsBanked = ringsHeld;
  hardCurrency =
      RewardData{RewardData::kHardCurrencyKind, RewardData::kNoCharacter, kiv::String(), RewardData::kNoBooster, 0};
  bonusLevelRings =
      RewardData{RewardData::kBonusLevelRingsKind, RewardData::kNoCharacter, kiv::String(), RewardData::kNoBooster, 0};
  collectedItems.clear();
  startStars = 0;
  startStarsCopy = 0;
  ReloadMissionStars();
}

void LevelRunInfo::ReloadMissionStars() {
  startStars = 0;
  // Only the low three bits are kept, one per star: a stored 13 (binary 1101) becomes 5. Without
  // missions the set stays 0.
  if (missions_) startStars = static_cast<std::uint8_t>(missions_->CurrentStars() & 7);
  startStarsCopy = startStars;
}

void LevelRunInfo::CommitMissionStars() {
  // Skips the write when the missions already hold this set.
  if (!missions_ || missions_->CurrentStars() == startStars) return;
  missions_->StoreCurrentStars(startStars);
}

void LevelRunInfo::AddBankedRings(std::int32_t amount) {
  if (amount == 0 || ringsBanked.type != RewardData::kSoftCurrencyKind) return;
  // The sum is formed in 64 bits and then saturated, so a large total cannot overflow. A negative
  // amount lowers the bank.
  ringsBanked.amount = kiv::SaturateInt32(static_cast<std::int64_t>(ringsBanked.amount) + amount);
}

void LevelRunInfo::AddBonusLevelRings(std::int32_t amount) {
  if (bonusLevelRings.type != RewardData::kBonusLevelRingsKind) return;
  bonusLevelRings.amount = kiv::SaturateInt32(static_cast<std::int64_t>(bonusLevelRings.amount) + amount);
}

// ---- the inventory ----

InventoryMgr::InventoryMgr() { g_instance = this; }

InventoryMgr::~InventoryMgr() {
  // The profile holds a pointer to this part, so it has to be withdrawn before the inventory is
  // gone. The profile manager may already have been destroyed.
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->GetProfile()->RemoveSavedPart(this);
  if (g_instance == this) g_instance = nullptr;
}

InventoryMgr* InventoryMgr::Instance() { return g_instance; }

void InventoryMgr::MarkChanged() {
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->GetProfile()->NotifyListeners();
}

// Takes ownership of the item. When it merges, the item is destroyed and the stored entry keeps
// its own reason: 2 fragments with reason 0 added to an entry of 3 with reason 6 leave one entry
// of 5 with reason 6. An item that is not stackable is appended even when an equal one exists.
void InventoryMgr::AddToList(std::unique_ptr<InventoryItem> item, ItemMap& map) {
  ItemList& list = map[item->itemType];
  if (item->stackable) {
    for (const std::unique_ptr<InventoryItem>& stored : list) {
      if (stored->IsEqual(*item)) {
        stored->amount = kiv::SaturateInt32(static_cast<std::int64_t>(stored->amount) + item->amount);
        return;
      }
    }
  }
  list.push_back(std::move(item));
}

void InventoryMgr::AddItem(const InventoryItem& item) {
  AddToList(item.Copy(), current_);
  // Listeners receive the caller's item with the amount just added, not the merged entry and its
  // total. The profile is notified last, when the changes they make are already in place.
  itemListeners_.ForEach([&item](InventoryListener* listener) { listener->OnInventoryItemAdded(item); });
  MarkChanged();
}

std::int32_t InventoryMgr::GetItemCount(const InventoryItem& key) const {
  const auto found = current_.find(key.itemType);
  if (found == current_.end()) return 0;
  // Amounts are summed in 64 bits because several entries may match, for example cards of one
  // character obtained for different reasons.
  std::int64_t sum = 0;
  for (const std::unique_ptr<InventoryItem>& stored : found->second) {
    if (stored->IsSameType(key)) sum += stored->amount;
  }
  return kiv::SaturateInt32(sum);
}

// Removing 4 from matching entries of 2 and 3 moves the first to the used items with its amount of
// 2, then lowers the second to 1. An amount of 0 or less changes nothing.
void InventoryMgr::RemoveItem(const InventoryItem& key, std::int32_t amount) {
  const auto found = current_.find(key.itemType);
  if (found == current_.end()) return;
  ItemList& list = found->second;
  std::int64_t remaining = amount;
  bool changed = false;
  for (auto it = list.begin(); it != list.end() && remaining > 0;) {
    if (!key.IsSameType(**it)) {
      ++it;
      continue;
    }
    changed = true;
    // An exact match also ends here: the entry stays in the current items with amount 0. A later
    // removal that reaches it moves it to the used items.
    if ((*it)->amount >= remaining) {
      (*it)->amount = static_cast<std::int32_t>((*it)->amount - remaining);
      remaining = 0;
      break;
    }
    remaining -= (*it)->amount;
    (*it)->MarkUsed();
    // The pointer is moved out before the erase, which would otherwise destroy the item. The erase
    // returns the next entry, so the loop must not advance again.
    std::unique_ptr<InventoryItem> exhausted = std::move(*it);
    it = list.erase(it);
    AddToList(std::move(exhausted), used_);
  }
  if (changed) MarkChanged();
}

void InventoryMgr::Clear() {
  current_.clear();
  used_.clear();
}

// Builds one tree per collection, such as "ItemsCurrent" / "CharacterCard" / "Size", "Item_0",
// "Item_1". The group names come from TypeName and the indices follow list order, and
// LoadFromRecord relies on both.
void InventoryMgr::SaveToRecord(RecordDB& records) {
  const auto save = [&records](const ItemMap& map, const char* key) {
    auto tree = std::make_shared<RecordDB>();
    for (const auto& [itemType, list] : map) {
      auto group = std::make_shared<RecordDB>();
      pr::Put(*group, kSizeKey,
              RecordDB::Record::Int32(static_cast<std::int32_t>(std::min<std::size_t>(list.size(), INT32_MAX))));
      for (std::size_t i = 0; i < list.size(); ++i) {
        auto item = std::make_shared<RecordDB>();
        list[i]->SaveToRecord(*item);
        pr::Put(*group, ItemKey(i).c_str(), RecordDB::Record::Tree(item));
      }
      pr::Put(*tree, InventoryItem::TypeName(itemType), RecordDB::Record::Tree(group));
    }
    pr::Put(records, key, RecordDB::Record::Tree(tree));
  };
  save(current_, kCurrentKey);
  save(used_, kUsedKey);
}

void InventoryMgr::LoadFromRecord(RecordDB& records) {
  // Loading replaces the inventory; without the clear, a second load would add every entry again.
  Clear();
  const auto load = [&records](ItemMap& map, const char* key) {
    const RecordDB* tree = pr::Tree(records, key);
    if (!tree) return;
    for (std::int32_t itemType = 0; itemType < InventoryItem::kTypeCount; ++itemType) {
      const RecordDB* group = pr::Tree(*tree, InventoryItem::TypeName(itemType));
      if (!group) continue;
      const RecordDB::Record& size = group->Find(kiv::String(kSizeKey));
      if (size.type != RecordDB::kInt32 || size.AsInt32() <= 0) continue;
      // Every item is a record of the group: a size above what the group holds reads what is there.
      const std::size_t count =
          std::min<std::size_t>(static_cast<std::size_t>(size.AsInt32()), group->GetRecords().size());
      for (std::size_t i = 0; i < count; ++i) {
        const RecordDB::Record& stored = group->Find(kiv::String(ItemKey(i).c_str()));
        // A gap does not end the group: with "Size" 3 and no "Item_1", items 0 and 2 still load,
        // and the next save numbers them 0 and 1.
        if (stored.type != RecordDB::kTree || !stored.tree) continue;
        std::unique_ptr<InventoryItem> item = MakeStoredItem(itemType);
        // The records must be read before filing, because AddToList compares the loaded stackable
        // flag and fields. Filing directly also keeps item listeners from hearing of loaded items
        // as new ones.
        item->LoadFromRecord(*stored.tree);
        AddToList(std::move(item), map);
      }
    }
  };
  load(current_, kCurrentKey);
  load(used_, kUsedKey);
}
