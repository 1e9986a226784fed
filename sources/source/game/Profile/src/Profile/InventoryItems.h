#pragma once
// The player's owned items as the inventory holds them: character cards, buddy cards, boosters and
// bonus egg fragments, each with an amount and the reason it was obtained (6: granted as a reward).
// The roster listens for added character cards; the booster manager removes used boosters.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Listeners/ListenerList.h"
#include "Profile/ProfileParts.h"
#include "core/TypeIdentity.h"

class RecordDB;

// One owned thing with an amount. Cards and boosters are kept one entry per addition (not
// stackable); egg fragments merge into one entry. The reason says why the item was obtained.
class InventoryItem : public RecordSerializable {
  DECLARE_TYPE_IDENTITY(InventoryItem, "InventoryItem", RecordSerializable)
 public:
  enum Kind : std::int32_t { kCharacterCard = 0, kBuddyCard = 1, kBooster = 2, kEggFragment = 3 };
  // Reasons: 0 a booster bought on the team screen, 4 a customer-care gift, 6 a granted reward,
  // 9 read from the profile (replaced by the stored reason).
  static constexpr std::int32_t kReasonBought = 0;
  static constexpr std::int32_t kReasonGift = 4;
  static constexpr std::int32_t kReasonReward = 6;
  static constexpr std::int32_t kReasonLoaded = 9;
  static constexpr std::int32_t kTypeCount = 4;

  // Amount 1, stackable, not used.
  InventoryItem(std::int32_t itemType, std::int32_t reason) : itemType(itemType), reason(reason) {}
  virtual std::unique_ptr<InventoryItem> Copy() const { return std::make_unique<InventoryItem>(*this); }
  // "Reason", "Amount", "Used", "Stacable", then the subclass's extra field.
  void SaveToRecord(RecordDB& records) override;
  // Each record only when present: int32s of another kind read as 0, bools as false.
  void LoadFromRecord(RecordDB& records) override;
  // Same item type and reason (subclasses: and the same subclass and extra field).
  virtual bool IsEqual(const InventoryItem& other) const;
  // Same item type (subclasses: and the same subclass and extra field).
  virtual bool IsSameType(const InventoryItem& other) const { return itemType == other.itemType; }
  virtual void MarkUsed() { used = true; }
  // The group name of an item type in the profile; empty beyond 3.
  static const char* TypeName(std::int32_t itemType);

  bool stackable = true;
  std::int32_t itemType = 0;
  std::int32_t reason = 0;
  std::int32_t amount = 1;
  bool used = false;
};

// An item with one int32 field that tells items of its type apart (a character, buddy or booster
// type), saved under its own key.
template <class Self, std::int32_t Type>
class InventoryItemWithField : public InventoryItem {
 public:
  InventoryItemWithField(std::int32_t amountGiven, std::int32_t reasonGiven) : InventoryItem(Type, reasonGiven) {
    stackable = false;
    amount = amountGiven;
  }
  std::unique_ptr<InventoryItem> Copy() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
  bool IsEqual(const InventoryItem& other) const override { return InventoryItem::IsEqual(other) && SameField(other); }
  bool IsSameType(const InventoryItem& other) const override {
    return InventoryItem::IsSameType(other) && SameField(other);
  }
  void SaveToRecord(RecordDB& records) override;
  void LoadFromRecord(RecordDB& records) override;

 private:
  std::int32_t& Field() { return static_cast<Self*>(this)->FieldRef(); }
  std::int32_t FieldOf(const InventoryItem& item) const {
    const Self* same = kiv::Cast<const Self>(&item);
    return same ? const_cast<Self*>(same)->FieldRef() : 0;
  }
  bool SameField(const InventoryItem& other) const {
    return kiv::Cast<const Self>(&other) && FieldOf(other) == FieldOf(*this);
  }
};

// A card of a character.
class ItemCharacterCard final : public InventoryItemWithField<ItemCharacterCard, InventoryItem::kCharacterCard> {
  DECLARE_TYPE_IDENTITY(ItemCharacterCard, "ItemCharacterCard", InventoryItem)
 public:
  static constexpr const char* kFieldKey = "ItemCharacterCardType";
  explicit ItemCharacterCard(std::int32_t characterId, std::int32_t amount = 1, std::int32_t reason = 0)
      : InventoryItemWithField(amount, reason) {
    this->characterId = characterId;
  }
  std::int32_t& FieldRef() { return characterId; }
  std::int32_t characterId = 0;
};

// A card of a buddy.
class ItemBuddyCard final : public InventoryItemWithField<ItemBuddyCard, InventoryItem::kBuddyCard> {
  DECLARE_TYPE_IDENTITY(ItemBuddyCard, "ItemBuddyCard", InventoryItem)
 public:
  static constexpr const char* kFieldKey = "ItemBuddyCardType";
  explicit ItemBuddyCard(std::int32_t buddyType, std::int32_t amount = 1, std::int32_t reason = 0)
      : InventoryItemWithField(amount, reason) {
    this->buddyType = buddyType;
  }
  std::int32_t& FieldRef() { return buddyType; }
  std::int32_t buddyType = 0;
};

// Units of a booster type.
class ItemBooster final : public InventoryItemWithField<ItemBooster, InventoryItem::kBooster> {
  DECLARE_TYPE_IDENTITY(ItemBooster, "ItemBooster", InventoryItem)
 public:
  static constexpr const char* kFieldKey = "ItemBoosterType";
  explicit ItemBooster(std::int32_t boosterType, std::int32_t amount = 1, std::int32_t reason = 0)
      : InventoryItemWithField(amount, reason) {
    this->boosterType = boosterType;
  }
  std::int32_t& FieldRef() { return boosterType; }
  std::int32_t boosterType = 0;
};

// Fragments of the bonus gacha egg: stackable, equal whatever their reasons, never marked used.
class ItemBonusEggFragment final : public InventoryItem {
  DECLARE_TYPE_IDENTITY(ItemBonusEggFragment, "ItemBonusEggFragment", InventoryItem)
 public:
  explicit ItemBonusEggFragment(std::int32_t amountGiven = 1, std::int32_t reasonGiven = 0)
      : InventoryItem(kEggFragment, reasonGiven) {
    amount = amountGiven;
  }
  std::unique_ptr<InventoryItem> Copy() const override { return std::make_unique<ItemBonusEggFragment>(*this); }
  bool IsEqual(const InventoryItem& other) const override { return IsSameType(other); }
  void MarkUsed() override {}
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
