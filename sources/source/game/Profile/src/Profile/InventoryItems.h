#pragma once
// The player's owned items as the inventory holds them: character cards, buddy cards, boosters and
// egg fragments, each with an id, a count and the code of where it came from (6: granted as a
// reward). The roster listens for added character cards; the booster manager removes used boosters.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Listeners/ListenerList.h"
#include "core/TypeIdentity.h"

class RecordDB;

class InventoryItem {
  DECLARE_ROOT_TYPE_IDENTITY(InventoryItem, "InventoryItem")
 public:
  enum Kind : std::int32_t { kCharacterCard = 0, kBuddyCard = 1, kBooster = 2, kEggFragment = 3 };
  static constexpr std::int32_t kOriginReward = 6;

  InventoryItem(std::int32_t kind, std::int32_t id, std::int32_t count) : kind(kind), id(id), count(count) {}
  virtual ~InventoryItem() = default;
  virtual std::unique_ptr<InventoryItem> Copy() const { return std::make_unique<InventoryItem>(*this); }

  std::int32_t kind = 0;
  std::int32_t id = 0;
  std::int32_t count = 0;
  std::int32_t origin = 0;
};

// A card of a character (id: the character id).
class ItemCharacterCard : public InventoryItem {
  DECLARE_TYPE_IDENTITY(ItemCharacterCard, "ItemCharacterCard", InventoryItem)
 public:
  explicit ItemCharacterCard(std::int32_t characterId, std::int32_t count = 1)
      : InventoryItem(kCharacterCard, characterId, count), characterId(characterId) {}
  std::unique_ptr<InventoryItem> Copy() const override { return std::make_unique<ItemCharacterCard>(*this); }
  std::int32_t characterId = 0;
};

// Units of a booster type (id: the booster type).
class ItemBooster : public InventoryItem {
  DECLARE_TYPE_IDENTITY(ItemBooster, "ItemBooster", InventoryItem)
 public:
  explicit ItemBooster(std::int32_t boosterType, std::int32_t count = 1)
      : InventoryItem(kBooster, boosterType, count), boosterType(boosterType) {}
  std::unique_ptr<InventoryItem> Copy() const override { return std::make_unique<ItemBooster>(*this); }
  std::int32_t boosterType = 0;
};

// A card of a buddy (id: the buddy type).
class ItemBuddyCard : public InventoryItem {
  DECLARE_TYPE_IDENTITY(ItemBuddyCard, "ItemBuddyCard", InventoryItem)
 public:
  explicit ItemBuddyCard(std::int32_t buddyType, std::int32_t count = 1)
      : InventoryItem(kBuddyCard, buddyType, count), buddyType(buddyType) {}
  std::unique_ptr<InventoryItem> Copy() const override { return std::make_unique<ItemBuddyCard>(*this); }
  std::int32_t buddyType = 0;
};

// Told of every item added to the inventory.
class InventoryListener : public Listener {
 public:
  virtual void OnInventoryItemAdded(const InventoryItem& item) = 0;
};

// The equipped boosters of the booster manager: a small fixed list of slots, each a booster type
// (0 "Magnet" … 6 "InvincibilityMagnet"; 8 an empty slot) and a count. The local settings keep it
// under "Boosters". None of the operations notifies anyone; the callers save.
struct BoosterInventoryEntry {
  std::int32_t type = 8;
  std::int32_t count = 0;
  bool operator==(const BoosterInventoryEntry&) const = default;
};
class BoosterInventory {
 public:
  static constexpr std::int32_t kEmptyType = 8;
  static constexpr std::size_t kSlots = 4;

  // Four empty slots.
  BoosterInventory() : entries(kSlots) {}
  // Every slot empty.
  void Clear();
  // One slot; an index past the slots is ignored.
  void Set(std::uint32_t index, std::int32_t type, std::int32_t count);
  // The count of the first slot holding the type; 0 when none does.
  std::int32_t GetCount(std::int32_t type) const;
  // The first slot holding the type gets the count, every later one 0; nothing without one.
  void SetCount(std::int32_t type, std::int32_t count);
  // Every slot holding the type becomes empty.
  void RemoveType(std::int32_t type);
  // The tree gets one subtree per slot ("0", "1" …) holding "type" (the booster's name; empty for
  // any other type) and "count"; whatever the tree held before goes.
  void Serialize(RecordDB& tree) const;
  // Each slot with a stored subtree takes its type (a name of no booster gives 8) and its count
  // (0 when not an int32); the number of slots stays and missing records leave a slot as it was.
  void Deserialize(const RecordDB& tree);

  // The booster's name of a type 0 to 6; empty for any other.
  static const char* TypeName(std::int32_t type);
  // The type a name gives (ASCII case ignored); 8 for a name of no booster.
  static std::int32_t ParseType(std::string_view name);

  std::vector<BoosterInventoryEntry> entries;
};
