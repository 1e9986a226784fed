#pragma once
// BoosterMgr: the booster manager. It keeps the parameter prototypes the level's booster
// definitions register (one per type), the boosters equipped for the run with their units (free
// ones among them), the running boosters by type in start order, the queue of boosters waiting for
// their type to end, the shop prices and the character's skill booster. Boosters start from a HUD
// button (1), automatically (2), from the queue (3), forced by the game with a duration (4) or
// granted (5, skill boxes and the character's skill at its ring count). Each frame only the newest
// booster of a type runs its time; the queue drains once no invincibility magnet runs and the
// automatic types start again as long as units are left. One instance, reachable process-wide; it
// reaches the HUD and the buddies through the services it is made with.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Boosters/Booster.h"
#include "Profile/InventoryItems.h"
#include "Profile/GameStoreItems.h"
#include "Profile/ProductSpecificator.h"
#include "core/KivString.h"
#include "core/TypeIdentity.h"

class BuddyControl;
class HudControl;
namespace pugi {
class xml_document;
}

// The store product of a booster type: "Booster_" and the type's name (the prefix alone beyond the
// seven types). Boosters are not bought through it: Evaluate answers false.
class BoosterProductSpecificator : public ProductSpecificator {
  DECLARE_TYPE_IDENTITY(BoosterProductSpecificator, "BoosterProductSpecificator", ProductSpecificator)
 public:
  explicit BoosterProductSpecificator(std::int32_t boosterType);
  bool Evaluate() const override { return false; }
  std::int32_t boosterType;
};

class BoosterMgr : public StoreItemListener {
  DECLARE_ROOT_TYPE_IDENTITY(BoosterMgr, "BoosterMgr")
 public:
  enum ActivationSource : std::uint8_t { kManual = 1, kAutomatic = 2, kQueued = 3, kForced = 4, kGranted = 5 };
  // The HUD's button slots for manually activated types.
  static constexpr std::int32_t kButtonSlots = 2;

  struct EquippedBooster {
    std::vector<bool> freeUnits;  // one bit per unit, in the order added; true: a free unit
    std::int32_t count = 0;
    std::int32_t buttonSlot = -1;
    std::int32_t profileIndex = 0;
  };

  // Publishes the manager and follows the shop table's changes while the table exists. The HUD shows
  // the booster buttons and timer; the buddies lengthen boosters. Both outlive the manager.
  BoosterMgr(HudControl& hud, BuddyControl& buddies);
  ~BoosterMgr() override;
  BoosterMgr(const BoosterMgr&) = delete;
  BoosterMgr& operator=(const BoosterMgr&) = delete;
  static BoosterMgr* Instance();

  HudControl& Hud() const { return hud_; }
  BuddyControl& Buddies() const { return buddies_; }

  // Prices of the types 0 to 6: -1 for a skill type or a type the shop does not sell.
  void InitPrices(const pugi::xml_document& document);
  void RefreshPrices();
  void OnItemsChanged() override { RefreshPrices(); }
  void OnItemAvailabilityChanged(StoreProductEntry&) override { RefreshPrices(); }

  // A null prototype is ignored; otherwise it replaces the registered one of its type.
  void RegisterParams(std::shared_ptr<BoosterParams> prototype);
  // The prototype leaves the registered ones (and the skill); running boosters keep their copies.
  void UnregisterParams(const BoosterParams* prototype);
  // The registered prototype of a type, or null.
  BoosterParams* FindPrototype(std::int32_t type) const;
  const std::vector<std::shared_ptr<BoosterParams>>& Registered() const { return registered_; }

  // The run is entered: the boosters update, the character's skill is chosen and its bar shown.
  void PrepareRun();
  // The start countdown is over: the equipped automatic boosters (the spring) take effect.
  void StartRun();
  // The run is left: every booster stopped; the prototypes, the queue and the skill forgotten
  // (equipped units and prices stay).
  void EndRun();
  void Update(std::uint32_t elapsedMs);
  void ActivatePending();
  bool ActivateBooster(std::int32_t type, std::uint8_t source, float durationOverride);
  void AddEquippedBooster(std::int32_t type, bool free);
  void ConsumeBooster(std::int32_t type);
  // 0: the boosters whose row has RemoveAfterDie; 1 and 2: all; any other mode: none.
  void StopBoosters(std::int32_t mode);
  BoosterInventory& GetEquippedBoosters() { return equippedInventory_; }
  bool IsManualBoosterActive() const;
  bool IsSkillActive() const;
  bool OnRingsCollected(std::uint32_t rings);
  // The skill bar's total becomes the count (the skill row's rings for 0) and the count overrides
  // the skill's threshold.
  void OverrideSkillActivation(std::uint32_t rings);
  void ClearSkill() { skill_.reset(); }
  BoosterParams* GetSkill() const { return skill_.get(); }

  bool HasActiveBooster(std::int32_t type) const { return active_.count(type) != 0; }
  // The running boosters by type, oldest first.
  const std::map<std::int32_t, std::vector<std::unique_ptr<Booster>>>& Active() const { return active_; }
  std::map<std::int32_t, EquippedBooster>& Equipped() { return equipped_; }
  // The units of the type left for the run (0 without an entry); the HUD's buttons show it.
  std::int32_t EquippedCount(std::int32_t type) const {
    const auto found = equipped_.find(type);
    return found == equipped_.end() ? 0 : found->second.count;
  }
  const std::deque<std::int32_t>& Pending() const { return pending_; }
  const std::unordered_map<std::int32_t, std::int32_t>& Prices() const { return prices_; }

  // Joins the booster to the active table under its type (the common start).
  void AddActive(std::unique_ptr<Booster> booster);
  // Takes a booster out of the active table and destroys it; an emptied type is erased and the HUD's
  // buttons refreshed.
  void RemoveActive(Booster* booster);
  void RefreshBoosterButtons() const;

  bool enabled = true;
  std::int32_t skillRingsOverride = 0;
  // How a booster's sound is played; the game's sound layer unless replaced.
  std::function<void(const kiv::String& soundEvent)> playSound;

 private:
  std::unique_ptr<Booster> MakeBooster(std::int32_t type, std::shared_ptr<BoosterParams> params) const;
  void UpdateTimer();

  HudControl& hud_;
  BuddyControl& buddies_;
  std::vector<std::shared_ptr<BoosterParams>> registered_;
  std::shared_ptr<BoosterParams> skill_;
  std::map<std::int32_t, std::vector<std::unique_ptr<Booster>>> active_;
  std::map<std::int32_t, EquippedBooster> equipped_;
  std::deque<std::int32_t> pending_;
  std::unordered_map<std::int32_t, std::int32_t> prices_;
  BoosterInventory equippedInventory_;
};
