#pragma once
// The player's owned items as the inventory holds them: character cards, buddy cards, boosters and
// egg fragments, each with an id, a count and the code of where it came from (6: granted as a
// reward). The roster listens for added character cards; the booster manager removes used boosters.
#include <cstdint>
#include <memory>
#include <vector>

#include "Listeners/ListenerList.h"
#include "core/TypeIdentity.h"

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

// The equipped boosters kept with the inventory (the local settings save them under "Boosters"): one
// entry per chosen booster, type 8 for an empty entry.
struct BoosterInventoryEntry {
  std::int32_t type = 8;
  std::int32_t count = 0;
};
class BoosterInventory {
 public:
  // The count of the type's first entry; further entries of the type get 0. Nothing without one.
  void SetCount(std::int32_t type, std::int32_t count) {
    bool first = true;
    for (BoosterInventoryEntry& entry : entries) {
      if (entry.type != type) continue;
      entry.count = first ? count : 0;
      first = false;
    }
  }
  std::vector<BoosterInventoryEntry> entries;
};
