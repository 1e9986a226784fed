#pragma once
// BuddiesManager: the process-wide owner of everything about the buddies outside one entity: the
// roster of the 11 buddies with their state and shop price, the value table of every buddy ability
// by level (the design database's "BuddyAbility" table), the two team slots that carry the chosen
// buddies through a run, the buddy entities of the current level, whether the buddies follow the
// main character, and the buddies' part of the player profile.
//
// The game's manager start-up creates it once right after the design database is opened and calls
// Init with that document; the constructor publishes the one instance and the destructor clears
// it. The level reaches it through its BuddyControl (BuddyService).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "GameLevel/LevelManagerBase.h"
#include "Profile/InventoryItems.h"
#include "Profile/ProfileParts.h"
#include "Profile/GameStoreItems.h"
#include "core/KivString.h"

class Character;
class GameEntity;

namespace pugi {
class xml_document;
}
class BuddyAbility;
class BuddyEntity;
class BuddySlot;
class RecordDB;

// The ownership state of a buddy.
enum class BuddyState : std::uint8_t {
  kOwned = 0,
  kLocked = 1,
  kStarter = 2,   // the initial state of buddies 1 and 2
  kPriced = 3,    // the shop prices a buddy that was unpriced
  kUnpriced = 4,  // the shop lists the buddy's product without a price
};

struct BuddyRecord {
  static constexpr std::int32_t kNoPrice = 2147483647;
  std::int32_t buddyType = 0;
  BuddyState state = BuddyState::kLocked;
  std::int32_t price = kNoPrice;
};

// One row of the ability value table: the ability type, the buddy it was written for, and the value
// of each level (0, 1, 2 ... in the order of the row's children).
struct BuddyAbilityLevels {
  std::int32_t abilityType = 0;
  std::int32_t buddyType = 0;
  std::map<std::int32_t, float> levels;
};

class BuddiesManager : public StoreItemListener,
                       public InventoryListener,
                       public RecordSerializable,
                       public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(BuddiesManager, "BuddiesManager", RecordSerializable, LevelManagerBase)
 public:
  // Follow states.
  static constexpr std::uint8_t kFollowing = 0;
  static constexpr std::uint8_t kRejoining = 1;
  static constexpr std::uint8_t kStopped = 2;
  // Attachment flags: the node's position plus an unturned offset; position and rotation follow.
  static constexpr std::uint32_t kAttachOffset = 14;
  static constexpr std::uint32_t kAttachFollow = 46;

  BuddiesManager();
  ~BuddiesManager() override;
  BuddiesManager(const BuddiesManager&) = delete;
  BuddiesManager& operator=(const BuddiesManager&) = delete;
  static BuddiesManager* Instance();

  // The records (states and prices from the shop catalogue) and the ability value table of the
  // design database's "BuddyAbility" table.
  void Init(const pugi::xml_document& database);
  // The level built its entities: the menu scene sorts its buddies; a run level places the team.
  void OnLevelPostInit();
  // Once per frame, only in gameplay while no in-level screen holds the run.
  void Update(std::uint32_t elapsedMs) override;
  // After a language change: every registered buddy fetches its texts again.
  void RefreshTexts() override;

  // Buddy entities of the current level.
  void RegisterBuddy(BuddyEntity* buddy);
  void UnregisterBuddy(BuddyEntity* buddy);

  // The assigned slots, slot 0 first.
  std::vector<BuddySlot*> GetActiveBuddies() const;
  bool HasActiveBuddyAbility(std::int32_t abilityType) const { return GetActiveBuddyAbility(abilityType) != nullptr; }
  // The ability of the first holding slot (in slot order, its buddy registered) whose buddy has
  // an ability of that type; null when none.
  BuddyAbility* GetActiveBuddyAbility(std::int32_t abilityType) const;
  BuddyEntity* FindBuddyByName(const kiv::String& name) const;
  // Puts the registered buddy of that name into slot 0 or 1; nothing for a name no registered
  // buddy carries.
  void PlaceBuddyInSlot(std::int32_t slot, const kiv::String& name);
  // An assigned slot's name is the buddy's identifier, compared case-sensitively.
  bool IsBuddyInTeam(std::int32_t buddyType) const;
  void SetBuddiesFollowing(bool on);

  BuddyRecord* UnlockBuddy(std::int32_t buddyType);
  void ResetBuddy(std::int32_t buddyType);
  void ResetAll();
  bool IsBuddyUnlocked(std::int32_t buddyType) const;
  bool IsBuddyLocked(std::int32_t buddyType) const;
  std::vector<std::int32_t> GetOwnedBuddies() const;
  // The buddies whose stored state is owned in a stored profile.
  static std::int32_t CountOwnedInProfile(const RecordDB& profile);
  // The record of a buddy (0 to 10), or null.
  const BuddyRecord* GetRecord(std::int32_t buddyType) const;
  // The value table's row of an ability type, or null.
  const BuddyAbilityLevels* GetAbilityLevels(std::int32_t abilityType) const;

  // The profile's records (keys beginning "buddiesManager_"); the player profile reaches them
  // through its part interface.
  void Save(RecordDB& profile) const;
  void Load(const RecordDB& profile);
  void SaveToRecord(RecordDB& records) override { Save(records); }
  void LoadFromRecord(RecordDB& records) override { Load(records); }

  // The shop catalogue and the inventory.
  void RefreshPrices();
  void OnItemsChanged() override { RefreshPrices(); }
  void OnItemAvailabilityChanged(StoreProductEntry& product) override;
  void OnInventoryItemAdded(const InventoryItem& item) override;

  BuddySlot& Slot(std::int32_t index) { return *slots_[index]; }
  const std::vector<BuddyEntity*>& Registered() const { return registered_; }
  std::uint8_t FollowState() const { return followState_; }
  // The team's offset beside the main character that OnLevelPostInit computed for a slot.
  const float* SlotOffset(std::int32_t index) const;

  bool hasSomeNewBuddyToEquip = false;
  bool tutorialActive = false;

  // The shield of an active "DealDamageInsteadOfBeingDamaged" ability (BuddiesShield.cpp): when it
  // fires, the enemy is defeated or the breakable broken, the ability remembers the entity, and the
  // answer is true (the character takes no harm).
  bool TryShield(Character& character, GameEntity* entity);

 private:
  static BuddyState InitialState(std::int32_t buddyType);
  // The shop's product of a buddy, or null.
  static const StoreProductEntry* FindProduct(std::int32_t buddyType);
  void RefreshPrice(std::int32_t buddyType);
  void PlaceSlotsAtOffsets();
  bool MainCharacterPosition(float out[3]) const;

  std::unordered_map<std::int32_t, BuddyRecord> records_;
  std::map<std::int32_t, BuddyAbilityLevels> abilityLevels_;
  std::array<std::unique_ptr<BuddySlot>, 2> slots_;
  std::vector<BuddyEntity*> registered_;
  std::uint8_t followState_ = kFollowing;
  std::optional<std::array<float, 3>> previousCharacterPosition_;
  std::optional<std::array<float, 3>> stopPosition_;
  std::optional<std::array<float, 3>> displacement_;
  float rejoinTimer_ = 0.0f;
};
