#pragma once
// The run record and the inventory that owns it, and RewardData, one reward.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Profile/InventoryItems.h"
#include "Profile/ProfileParts.h"
#include "core/KivString.h"

// One reward: its item type (0 soft currency, 1 hard currency, 2 character card, 3 buddy card,
// 4 booster, 5 energy, 6 time-limited energy, 7 bonus egg fragment, 8 the run's bonus-level rings),
// the character of a card (10: none), the buddy name of a card (empty: none), the booster type
// (8: none) and the units given (0: no reward).
struct RewardData {
  std::int32_t type = 0;
  std::int32_t character = 10;
  kiv::String param;
  std::int32_t booster = 8;
  std::int32_t amount = 0;

  static constexpr std::int32_t kSoftCurrencyKind = 0;
  static constexpr std::int32_t kHardCurrencyKind = 1;
  static constexpr std::int32_t kCharacterCardKind = 2;
  static constexpr std::int32_t kBuddyCardKind = 3;
  static constexpr std::int32_t kBoosterKind = 4;
  static constexpr std::int32_t kEnergyKind = 5;
  static constexpr std::int32_t kEnergyTLEKind = 6;
  static constexpr std::int32_t kBonusEggFragmentKind = 7;
  static constexpr std::int32_t kBonusLevelRingsKind = 8;
  static constexpr std::int32_t kNoCharacter = 10;
  static constexpr std::int32_t kNoBooster = 8;

  // Gives the reward to the player; nothing for an amount of 0 or less. Soft and hard currency are
  // earned (reason 10); a character card, a buddy card (its name resolved; an unknown buddy is
  // logged and grants nothing), a booster or a bonus egg fragment joins the inventory as a reward;
  // energy is added past the counter's cap; time-limited energy and the bonus-level rings grant
  // nothing.
  void Grant() const;
  // Grants each reward in order.
  static void Grant(const std::vector<RewardData>& rewards);
  // How a buddy's name becomes its type (false for a name of no buddy, which is logged); the
  // buddies install it.
  static std::function<bool(const kiv::String& name, std::int32_t& buddyType)> buddyTypeOfName;

  // The same reward apart from the amount: the types match (and are 8 or below) and, for a
  // character card, the characters, for a buddy card the names (ASCII case ignored), for a booster
  // the booster types.
  bool Equals(const RewardData& other) const {
    if (type != other.type || type > kBonusLevelRingsKind) return false;
    switch (type) {
      case kCharacterCardKind:
        return character == other.character;
      case kBuddyCardKind:
        return param == other.param;
      case kBoosterKind:
        return booster == other.booster;
      default:
        return true;
    }
  }
};

// The run record's view of the missions: the current mission's stored star set (mission 0 while
// the mission-zero flag is set) and storing a star set for it. The missions install one.
class RunMissionStars {
 public:
  virtual ~RunMissionStars() = default;
  virtual std::uint8_t CurrentStars() const = 0;
  virtual void StoreCurrentStars(std::uint8_t stars) = 0;
};

// LevelRunInfo: the record of the run in progress: the rings held, the rings banked, the hard
// currency collected, the bonus level's rings, the other rewards picked up, and the current
// mission's star set as it was when the run started (with an unchanged copy). The inventory owns
// one for the life of the game.
class LevelRunInfo {
 public:
  LevelRunInfo() { Reset(); }
  ~LevelRunInfo() = default;

  // Rewards back to amount 0, no items, both star sets the current mission's stored ones.
  void Reset();
  // The run-start star set (and its copy) become the current mission's stored set.
  void ReloadMissionStars();
  // Stores the run-start star set for the current mission; an unchanged set changes nothing.
  void CommitMissionStars();
  // Adds to the banked rings (an amount of 0 changes nothing).
  void AddBankedRings(std::int32_t amount);
  // Adds to the bonus level's rings.
  void AddBonusLevelRings(std::int32_t amount);
  // Raises an equal reward's amount by the reward's, or appends it to the collected items.
  void AddReward(const RewardData& reward) {
    for (RewardData& existing : collectedItems) {
      if (existing.Equals(reward)) {
        existing.amount += reward.amount;
        return;
      }
    }
    collectedItems.push_back(reward);
  }
  // Where the star sets come from (null: nowhere, every set empty).
  void SetMissionStars(RunMissionStars* missions) { missions_ = missions; }

  RewardData ringsHeld;
  RewardData ringsBanked;
  RewardData hardCurrency;
  RewardData bonusLevelRings;
  std::vector<RewardData> collectedItems;
  std::uint8_t startStars = 0;
  std::uint8_t startStarsCopy = 0;

 private:
  RunMissionStars* missions_ = nullptr;
};

// InventoryMgr: what the player owns apart from currencies. The current items can still be used;
// the used items receive the entries a removal exhausts. Both are kept by item type (ascending),
// each a list in insertion order, and saved with the profile under "ItemsCurrent" and "ItemsUsed"
// (the inventory registers as a profile part). Every change marks the profile for writing. It also
// owns the run record. One instance, reachable process-wide while it exists.
class InventoryMgr : public DataDB, public RecordSerializable {
  DECLARE_TYPE_IDENTITY(InventoryMgr, "InventoryMgr", DataDB, RecordSerializable)
 public:
  using ItemList = std::vector<std::unique_ptr<InventoryItem>>;
  using ItemMap = std::map<std::int32_t, ItemList>;

  InventoryMgr();
  // Leaves the profile's parts when it is one.
  ~InventoryMgr() override;
  InventoryMgr(const InventoryMgr&) = delete;
  InventoryMgr& operator=(const InventoryMgr&) = delete;

  static InventoryMgr* Instance();

  LevelRunInfo& GetRunInfo() { return runInfo_; }

  // Keeps a copy of the item in the current items (a stackable item merges into the first equal
  // entry) and then tells every item listener of the item added.
  void AddItem(const InventoryItem& item);
  // The summed amounts of the current items of the key's type that are the same type as the key
  // (reason ignored; cards and boosters: the same character, buddy or booster).
  std::int32_t GetItemCount(const InventoryItem& key) const;
  // Takes the amount from the matching current items, front first: an entry that has enough is
  // lowered (it may stay at 0); one that has not is marked used and moves to the used items. What
  // the list cannot give is dropped. No listener is told.
  void RemoveItem(const InventoryItem& key, std::int32_t amount);
  // Both collections emptied (a new game).
  void Clear();
  ListenerList<InventoryListener>& ItemListeners() { return itemListeners_; }
  const ItemMap& CurrentItems() const { return current_; }
  const ItemMap& UsedItems() const { return used_; }

  // "ItemsCurrent" and "ItemsUsed".
  void SaveToRecord(RecordDB& records) override;
  // Clears both, then reads them; missing groups, sizes or items are skipped.
  void LoadFromRecord(RecordDB& records) override;

 private:
  static void AddToList(std::unique_ptr<InventoryItem> item, ItemMap& map);
  void MarkChanged();

  LevelRunInfo runInfo_;
  ItemMap current_;
  ItemMap used_;
  ListenerList<InventoryListener> itemListeners_;
};
