#pragma once
// CharactersManager: the character roster. The nine playable characters with their fixed data from
// the game design database ("MainCharacters": team, type, text keys), each one's state for this
// player (owned, available, hidden, unavailable in the game, no offer), its upgrade level, its unlock
// and upgrade prices from the shop catalogue, and the main character chosen for the next run. The
// player profile saves and loads its per-player part; the shop table and the inventory tell it of
// price changes and of character cards. One instance, reachable process-wide while it exists.
//
// The roster is kept in increasing id order, so the team query lists its ids that way.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "GameLevel/LevelDefinition.h"
#include "Listeners/ListenerList.h"
#include "Profile/InventoryItems.h"
#include "Profile/ProfileParts.h"
#include "Profile/GameStoreItems.h"
#include "Profile/ProductSpecificator.h"
#include "core/KivString.h"
#include "core/Signal.h"

class CharacterDef;
namespace pugi {
class xml_document;
}

struct CharacterInfo {
  std::int32_t id = 0;
  std::int32_t team = 0;
  std::int32_t type = 0;
  std::uint8_t state = 4;
  kiv::String nameKey;         // "NameLocalization"
  kiv::String descriptionKey;  // "AbilityDesc"
  std::int32_t level = 1;
  std::int32_t unlockPrice = -1;
  std::vector<std::int32_t> upgradePrices;  // levels 2, 3, … in order
};

// Told when a character levels up (the consumables table).
class CharacterLevelListener : public Listener {
 public:
  virtual void OnCharacterLevelChanged(std::int32_t id, std::int32_t level) = 0;
};

// The store product of a character: "Character_" and the roster name of its id (the prefix alone
// for an id beyond the roster). It can be bought unless the roster hides the character.
class CharacterProductSpecificator : public ProductSpecificator {
  DECLARE_TYPE_IDENTITY(CharacterProductSpecificator, "CharacterProductSpecificator", ProductSpecificator)
 public:
  explicit CharacterProductSpecificator(std::int32_t characterType);
  bool Evaluate() const override;
  // The specificator of a product whose id is "Character_" and a character name; null otherwise.
  static std::unique_ptr<CharacterProductSpecificator> FromProduct(const StoreProductEntry& product);
  std::int32_t characterType;
};

// The store product of a character's level-up: "Character_", its name, "_LevelUpTo_" and the
// target level. It counts as bought once the character has reached that level.
class CharacterLevelUpProductSpecificator : public ProductSpecificator {
  DECLARE_TYPE_IDENTITY(CharacterLevelUpProductSpecificator, "CharacterLevelUpProductSpecificator", ProductSpecificator)
 public:
  CharacterLevelUpProductSpecificator(std::int32_t characterType, std::int32_t level);
  bool Evaluate() const override;
  std::int32_t characterType;
  std::int32_t level;
};

class CharactersManager : public DataDB, public RecordSerializable, public StoreItemListener, public InventoryListener {
  DECLARE_TYPE_IDENTITY(CharactersManager, "CharactersManager", DataDB, RecordSerializable)
 public:
  // The roster's ids: 0 Vexil … 8 Torvek; 10 is none (or any).
  static constexpr std::int32_t kCharacterCount = 9;
  static constexpr std::int32_t kNoCharacter = 10;
  enum Id : std::int32_t {
    kVexil = 0,
    kBrusk = 1,
    kGorran = 2,
    kLissik = 3,
    kPennit = 4,
    kGrumbar = 5,
    kUmbrax = 6,
    kCressa = 7,
    kTorvek = 8,
  };
  enum State : std::uint8_t { kOwned = 0, kAvailable = 1, kHidden = 2, kUnavailable = 3, kNoOffer = 4 };
  static constexpr std::int32_t kNoTeam = 4;  // also: every team, in the team query
  // The template library's list of the character definitions.
  static const kiv::String kDefinitionsFolder;  // "lMainCharacters"
  // Profile record keys.
  static const kiv::String kMainCharStored;      // "MainCharStored"
  static const kiv::String kCharParamsStored;    // "CharPeramsStored"
  static const kiv::String kCharPoolSizeStored;  // "CharPoolSizeStored"
  static const kiv::String kCurrentLvl;          // "CurrentLvl"
  static const kiv::String kCharacterState;      // "CharacterState"

  // Publishes the roster and listens to the shop table and the inventory when they exist.
  CharactersManager();
  ~CharactersManager() override;
  CharactersManager(const CharactersManager&) = delete;
  CharactersManager& operator=(const CharactersManager&) = delete;
  // The manager, from its construction to its destruction; null outside.
  static CharactersManager* Instance();

  // Reads "MainCharacters" of the design database (the first record of an id wins), then each
  // character's unlock and upgrade prices from the shop table.
  void LoadCharacters(const pugi::xml_document& document);
  void SaveToProfile(RecordDB& record);
  void LoadFromProfile(RecordDB& record);
  void SaveToRecord(RecordDB& records) override { SaveToProfile(records); }
  void LoadFromRecord(RecordDB& records) override { LoadFromProfile(records); }
  // The characters whose stored state is owned in a stored profile (what the cloud-save summary
  // counts).
  static std::int32_t CountOwnedInProfile(const RecordDB& profile);

  // Owns the character and offers its partners; with save the achievements are checked; the
  // profile is saved in every case.
  void UnlockCharacter(std::int32_t id, bool save);
  // Takes the character away (a gift that does so); the main character falls back to Vexil.
  void RevokeCharacter(std::int32_t id);
  // Makes an owned character other than the current one the main character; false otherwise.
  bool SelectCharacter(std::int32_t id);
  std::int32_t GetCurrentCharacterId() const { return mainCharacter_; }

  bool IsCharacterOwned(std::int32_t id) const { return StateOf(id) == kOwned; }
  bool IsAvailable(std::int32_t id) const { return StateOf(id) == kAvailable; }
  bool IsHidden(std::int32_t id) const { return StateOf(id) == kHidden; }
  // The owned characters of the team (every team for 4), in increasing id order.
  std::vector<std::int32_t> GetOwnedCharactersOfTeam(std::int32_t team) const;
  // Level 1 and maximum level 1 for a character the roster lacks.
  std::int32_t GetCharacterLevel(std::int32_t id) const;
  std::int32_t GetMaxLevel(std::int32_t id) const;
  bool IsMaxLevel(std::int32_t id) const { return GetCharacterLevel(id) == GetMaxLevel(id); }
  void LevelUp(std::int32_t id);
  // Null for a character the roster lacks.
  const CharacterInfo* GetCharacterInfo(std::int32_t id) const;
  const std::map<std::int32_t, CharacterInfo>& Characters() const { return characters_; }

  void RefreshPrices(std::int32_t id);
  void RefreshAllPrices();
  // The save reset: every character but Vexil hidden, Lissik and Umbrax available, levels 1, Vexil
  // the main character.
  void ResetRoster();
  // How many characters a saved profile record holds as owned.
  std::int32_t CountOwnedInRecord(const RecordDB& record) const;

  void OnItemsChanged() override { RefreshAllPrices(); }
  void OnItemAvailabilityChanged(StoreProductEntry& product) override;
  void OnInventoryItemAdded(const InventoryItem& item) override;

  // The roster name of an id ("Vexil" … "Torvek"); the empty text for any other id.
  static kiv::String GetCharacterName(std::int32_t id);
  // The definition of a character: the entity of its roster name in the loaded project's list
  // "lMainCharacters"; null when the list or the entry is missing or of another class.
  static CharacterDef* GetCharacterDef(std::int32_t id);

  kiv::Signal<> mainCharacterChanged;
  ListenerList<CharacterLevelListener> levelListeners;

 private:
  std::uint8_t StateOf(std::int32_t id) const;
  // The state a partner or a revoked character falls back to: Lissik and Umbrax available,
  // Brusk's and Gorran's partners available while their lead is owned, others hidden.
  std::uint8_t FallbackState(std::int32_t id) const;
  void Compensate(std::int32_t id);

  std::map<std::int32_t, CharacterInfo> characters_;
  std::int32_t mainCharacter_ = 0;
};
