#pragma once
// LevelRunInfo: the current run's collected rewards, held by the inventory manager. For now the
// least of it that the collectibles credit: the special-ring total (a reward of kind 1) and the
// list of further rewards (booster boxes). RewardData is one reward.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Profile/InventoryItems.h"
#include "core/KivString.h"

struct RewardData {
  std::int32_t kind = 0;
  std::int32_t value = 0;
  kiv::String id;
  std::int32_t parameter = 0;
  std::int32_t amount = 0;

  // Gives each reward to the player: a character card (kind 2, parameter the character id) adds
  // that many cards to the inventory, as granted by a reward. Other kinds come with their owners.
  static constexpr std::int32_t kCharacterCardKind = 2;
  static void Grant(const std::vector<RewardData>& rewards);
  // A buddy card (kind 3, id the buddy's name) adds that many cards of the buddy; the buddies
  // install how a name becomes a buddy (false for a name of no buddy, which is logged).
  static constexpr std::int32_t kBuddyCardKind = 3;
  static std::function<bool(const kiv::String& name, std::int32_t& buddyType)> buddyTypeOfName;

  // Kinds match and, for kind 4 (boosters), so do the parameters.
  bool Equals(const RewardData& other) const {
    return kind == other.kind && (kind != 4 || parameter == other.parameter);
  }
};

struct LevelRunInfo {
  static constexpr std::int32_t kSpecialRingKind = 1;
  static constexpr std::int32_t kBoosterKind = 4;

  // Raises an equal reward's amount by the reward's, or appends it.
  void AddReward(const RewardData& reward) {
    for (RewardData& existing : rewards) {
      if (existing.Equals(reward)) {
        existing.amount += reward.amount;
        return;
      }
    }
    rewards.push_back(reward);
  }

  // The information of a restarted run: no special rings and no rewards.
  void Reset() {
    specialRings = RewardData{kSpecialRingKind, 0, kiv::String(), 0, 0};
    rewards.clear();
  }

  RewardData specialRings{kSpecialRingKind, 0, kiv::String(), 0, 0};
  std::vector<RewardData> rewards;
};

// InventoryMgr: the player's inventory. For now the holder of the current run's information. One
// instance, reachable process-wide while it exists.
class InventoryMgr {
 public:
  InventoryMgr();
  ~InventoryMgr();
  InventoryMgr(const InventoryMgr&) = delete;
  InventoryMgr& operator=(const InventoryMgr&) = delete;

  static InventoryMgr* Instance();

  LevelRunInfo& GetLevelRunInfo() { return runInfo_; }

  // Owned items. Adding raises the count of the owned item of the same kind and id (or keeps a
  // copy) and then tells every item listener of the item added.
  void AddItem(const InventoryItem& item);
  // Lowers the owned item of the same kind and id by the count (not below 0); nothing without one.
  void RemoveItem(const InventoryItem& item, std::int32_t count);
  std::int32_t GetItemCount(std::int32_t kind, std::int32_t id) const;
  ListenerList<InventoryListener>& ItemListeners() { return itemListeners_; }
  // The owned items, in the order they were first added.
  const std::vector<std::unique_ptr<InventoryItem>>& Items() const { return items_; }

 private:
  LevelRunInfo runInfo_;
  std::vector<std::unique_ptr<InventoryItem>> items_;
  ListenerList<InventoryListener> itemListeners_;
};
