/*
 * Keeps the roster of playable characters: their state, level, prices and which one is the main
 * character. LoadCharacters builds the entries from the design table and the shop, and
 * LoadFromProfile then lays the stored values over them, so it has to run second: it changes
 * existing entries and adds none. Cards arriving in the inventory unlock a character or raise its
 * level, and shop events can change the state of one without an offer. The shop conditions at the
 * top read the same roster through Instance().
 */
#include "Characters/CharactersManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>

#include "Characters/CharacterDef.h"
#include "GameLevel/LevelDefinition.h"
#include "Profile/AchievementNotifier.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"
#include "mirel/Project.h"
#include "mirel/RecordDB.h"
#include "mirel/SceneTree.h"

const kiv::String CharactersManager::kDefinitionsFolder("lMainCharacters");
const kiv::String CharactersManager::kMainCharStored("MainCharStored");
const kiv::String CharactersManager::kCharParamsStored("CharPeramsStored");
const kiv::String CharactersManager::kCharPoolSizeStored("CharPoolSizeStored");
const kiv::String CharactersManager::kCurrentLvl("CurrentLvl");
const kiv::String CharactersManager::kCharacterState("CharacterState");

namespace {
CharactersManager* g_instance = nullptr;

// Names are indexed by character id, so the name table, the ids and the initial states below must
// keep the same order. A state left out of that array would silently become 0.
static_assert(kCharacterNames.size() == CharactersManager::kCharacterCount);
// The state each character starts with.
constexpr std::array<std::uint8_t, CharactersManager::kCharacterCount> kInitialStates = {0, 2, 2, 1, 2, 2, 1, 2, 2};
const char kProductPrefix[] = "Character_";
// For a character named X, the level 3 upgrade has the product id "Character_X_LevelUpTo_3", and
// the character itself "Character_X".
const char kLevelUpInfix[] = "_LevelUpTo_";

// The index of a name in the table (letter case ignored), else the fallback.
std::int32_t IndexOf(std::span<const char* const> names, const char* text, std::int32_t fallback) {
  const std::int32_t index = kiv::IndexOfNoCase(names, text);
  return index < 0 ? fallback : index;
}

kiv::String Text(const pugi::xml_node& element, const char* name) {
  // pugixml returns "" for a missing attribute, so a missing and an empty one both give an empty
  // string.
  const char* value = element.attribute(name).as_string();
  return *value ? kiv::String(value) : kiv::String();
}

// The design table of that name: a top-level element of the document, or a child of its root
// element (the design database's own root).
pugi::xml_node DesignTable(const pugi::xml_document& document, const char* name) {
  // A missing child is a null node in pugixml, and asking it for children is harmless, so callers
  // only need to test the final result.
  const pugi::xml_node top = document.child(name);
  return top ? top : document.document_element().child(name);
}

// A record's integer, when it is one.
bool ReadInt(const RecordDB& record, const kiv::String& key, std::int32_t& out) {
  const RecordDB::Record& value = record.Find(key);
  // On false, out is left as it was and the caller picks its own default.
  if (value.type != RecordDB::kInt32) return false;
  out = value.AsInt32();
  return true;
}
}  // namespace

CharacterProductSpecificator::CharacterProductSpecificator(std::int32_t characterType) : characterType(characterType) {
  SetProductId(kProductPrefix, CharactersManager::GetCharacterName(characterType));
}

bool CharacterProductSpecificator::Evaluate() const {
  const CharactersManager* roster = CharactersManager::Instance();
  const CharacterInfo* info = roster ? roster->GetCharacterInfo(characterType) : nullptr;
  // Only a character the roster knows and holds as hidden fails. Without a roster or an entry the
  // answer is true, unlike the level-up condition below, which is false without a roster.
  return !info || info->state != CharactersManager::kHidden;
}

std::unique_ptr<CharacterProductSpecificator> CharacterProductSpecificator::FromProduct(
    const StoreProductEntry& product) {
  // sizeof counts the terminating zero, so the prefix is 11 - 1 = 10 characters long.
  const std::size_t prefix = sizeof(kProductPrefix) - 1;
  const std::string_view text = product.inGameId.View();
  if (text.size() < prefix || !kiv::TextEqualsNoCase(std::string(text.substr(0, prefix)).c_str(), kProductPrefix))
    return nullptr;
  std::int32_t id = CharactersManager::kNoCharacter;
  if (!CharacterIdFromName(kiv::String(text.substr(prefix)), id)) return nullptr;
  return std::make_unique<CharacterProductSpecificator>(id);
}

CharacterLevelUpProductSpecificator::CharacterLevelUpProductSpecificator(std::int32_t characterType, std::int32_t level)
    : characterType(characterType), level(level) {
  SetProductId(kiv::String::Format("%s%s%s%d", kProductPrefix,
                                   CharactersManager::GetCharacterName(characterType).CStr(), kLevelUpInfix,
                                   static_cast<int>(level)));
}

bool CharacterLevelUpProductSpecificator::Evaluate() const {
  const CharactersManager* roster = CharactersManager::Instance();
  // Reaching a higher level also satisfies the lower ones: at level 3 the conditions for 2 and 3
  // hold and the one for 4 does not. An unknown character counts as level 1.
  return roster && roster->GetCharacterLevel(characterType) >= level;
}

// The shop and the inventory must exist before the manager does; one that is missing here is
// skipped and its events are not heard.
CharactersManager::CharactersManager() {
  g_instance = this;
  if (GameStoreItems* shop = GameStoreItems::Instance()) shop->Listeners().Add(this);
  if (InventoryMgr* inventory = InventoryMgr::Instance()) inventory->ItemListeners().Add(this);
}

CharactersManager::~CharactersManager() {
  // The profile, the shop and the inventory are told to drop this object before its memory goes,
  // or they would call into a dead one.
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->GetProfile()->RemoveSavedPart(this);
  if (GameStoreItems* shop = GameStoreItems::Instance()) shop->Listeners().Remove(this);
  if (InventoryMgr* inventory = InventoryMgr::Instance()) inventory->ItemListeners().Remove(this);
  // Cleared only if it still points here, so destroying an older manager does not unset a newer
  // one.
  if (g_instance == this) g_instance = nullptr;
}

CharactersManager* CharactersManager::Instance() { return g_instance; }

kiv::String CharactersManager::GetCharacterName(std::int32_t id) {
  // The empty name is the sign for an unknown id, and other methods test for it to skip such
  // entries.
  if (id < 0 || id >= kCharacterCount) return kiv::String();
  return kiv::String(kCharacterNames[static_cast<std::size_t>(id)]);
}

CharacterDef* CharactersManager::GetCharacterDef(std::int32_t id) {
  const kiv::String name = GetCharacterName(id);
  mirel::Project* project = mirel::Project::Instance();
  if (name.IsEmpty() || !project) return nullptr;
  Folder* folder = project->FindLibraryFolder(kDefinitionsFolder);
  return folder ? kiv::Cast<CharacterDef>(folder->FindEntity(name)) : nullptr;
}

// Works in two passes: first the rows of the design table become entries, then the shop adds
// prices to the entries found. Without a shop the second pass changes nothing.
void CharactersManager::LoadCharacters(const pugi::xml_document& document) {
  const pugi::xml_node table = DesignTable(document, "MainCharacters");
  if (!table) return;
  for (const pugi::xml_node& element : table.children()) {
    if (element.type() != pugi::node_element) continue;
    CharacterInfo info;
    const kiv::String name = Text(element, "Name");
    CharacterIdFromName(name, info.id);
    info.team = IndexOf(kRunnerTeamNames, element.attribute("Team").as_string(), kNoTeam);
    info.type = IndexOf(kCharacterTypeNames, element.attribute("Type").as_string(), 0);
    info.nameKey = Text(element, "NameLocalization");
    info.descriptionKey = Text(element, "AbilityDesc");
    if (info.id >= 0 && info.id < kCharacterCount) {
      info.state = kInitialStates[static_cast<std::size_t>(info.id)];
    } else {
      // The message carries the empty name, as the roster has none for an unknown id.
      KIV_LOG(kiv::kLogError, "Unhandled character - '%s'", "");
    }
    // emplace keeps the first row for an id and drops later duplicates. Rows with an unknown name
    // are added too, which is why saving and loading skip ids without a name.
    characters_.emplace(info.id, info);
  }
  GameStoreItems* shop = GameStoreItems::Instance();
  for (std::int32_t id = 0; id < kCharacterCount; ++id) {
    const auto found = characters_.find(id);
    if (found == characters_.end() || !shop) continue;
    CharacterInfo& info = found->second;
    if (const StoreProductEntry* product = shop->FindProduct(CharacterProductSpecificator(id))) {
      if (const ProductPrice* price = product->MainPrice()) {
        info.unlockPrice = static_cast<std::int32_t>(price->price);
      } else {
        // A product that exists but has no price marks the character as not offered. With no
        // product at all, the initial state stays.
        info.state = kNoOffer;
      }
    }
    // Upgrades start at level 2, so index 0 holds the price of going from 1 to 2. The first level
    // without a price ends the list: with offers for 2, 3 and 5, only two prices are kept and the
    // highest level is 3.
    for (std::int32_t level = 2;; ++level) {
      const StoreProductEntry* upgrade = shop->FindProduct(CharacterLevelUpProductSpecificator(id, level));
      const ProductPrice* price = upgrade ? upgrade->MainPrice() : nullptr;
      if (!price) break;
      info.upgradePrices.push_back(static_cast<std::int32_t>(price->price));
    }
  }
}

// The main character is stored as a number, so ids must keep their values between saves. The
// others are stored as subtrees under their names, so a renamed character would no longer find its
// stored level and state.
void CharactersManager::SaveToProfile(RecordDB& record) {
  // A record of another type under a key is replaced, not kept.
  record.Remove(kMainCharStored);
  record.Remove(kCharParamsStored);
  record.Set(kMainCharStored, RecordDB::Record::Int32(mainCharacter_));
  auto stored = std::make_shared<RecordDB>();
  stored->Set(kCharPoolSizeStored, RecordDB::Record::Int32(static_cast<std::int32_t>(characters_.size())));
  for (const auto& [id, info] : characters_) {
    const kiv::String name = GetCharacterName(id);
    if (name.IsEmpty()) continue;  // an unknown id has no record name
    auto character = std::make_shared<RecordDB>();
    character->Set(kCurrentLvl, RecordDB::Record::Int32(info.level));
    character->Set(kCharacterState, RecordDB::Record::Int32(info.state));
    stored->Set(name, RecordDB::Record::Tree(character));
  }
  record.Set(kCharParamsStored, RecordDB::Record::Tree(stored));
}

void CharactersManager::LoadFromProfile(RecordDB& record) {
  const RecordDB::Record& main = record.Find(kMainCharStored);
  // With no record the current choice stays; a record of another type counts as id 0.
  if (main.type != RecordDB::kNone) mainCharacter_ = main.type == RecordDB::kInt32 ? main.AsInt32() : 0;
  // A stored id outside the roster would leave the levels without a runner.
  if (mainCharacter_ < 0 || mainCharacter_ >= kCharacterCount) {
    KIV_LOG(kiv::kLogWarning, "[CharactersManager] the stored main character %d is not in the roster: '%s' instead",
            static_cast<int>(mainCharacter_), GetCharacterName(kVexil).CStr());
    mainCharacter_ = kVexil;
  }
  const RecordDB::Record& stored = record.Find(kCharParamsStored);
  // Without stored characters, the entries keep what LoadCharacters gave them.
  if (stored.type != RecordDB::kTree || !stored.tree) return;
  for (auto& [id, info] : characters_) {
    const kiv::String name = GetCharacterName(id);
    if (name.IsEmpty()) continue;
    const RecordDB::Record& character = stored.tree->Find(name);
    if (character.type != RecordDB::kTree || !character.tree) continue;
    std::int32_t value = 0;
    // Applies to a character that has a subtree with a value missing or of another type: the level
    // becomes 1 and the state kNoOffer. A character with no subtree was skipped above and keeps
    // its values.
    info.level = ReadInt(*character.tree, kCurrentLvl, value) ? value : 1;
    info.state =
        ReadInt(*character.tree, kCharacterState, value) ? static_cast<std::uint8_t>(value) : std::uint8_t{kNoOffer};
    // kUnavailable is set by OnItemAvailabilityChanged when an offer appears for a character that
    // had none. Finding it in the profile triggers the one-card compensation.
    if (info.state != kUnavailable) continue;
    if (id == kVexil || id == kBrusk || id == kGorran) {
      KIV_LOG(kiv::kLogError, "Logic error! Character '%s' can't be game unavailable", name.CStr());
    } else {
      // The fallback state must be set before the card is granted. The grant can come back through
      // OnInventoryItemAdded and set kOwned, which the fallback would overwrite if it came later.
      info.state = FallbackState(id);
    }
    Compensate(id);
  }
}

void CharactersManager::Compensate(std::int32_t id) {
  // One card of the character; granting it goes through the inventory, which calls
  // OnInventoryItemAdded.
  RewardData card;
  card.type = RewardData::kCharacterCardKind;
  card.character = id;
  card.amount = 1;
  RewardData::Grant({card});
}

std::uint8_t CharactersManager::StateOf(std::int32_t id) const {
  const auto found = characters_.find(id);
  // An id outside the roster reads as kNoOffer, so it does not pass for an owned one.
  return found == characters_.end() ? std::uint8_t{kNoOffer} : found->second.state;
}

// Gives the state of a character the player does not own. Four of them depend on a partner:
// kPennit is available while kBrusk is owned and hidden otherwise. The pairs must match those in
// UnlockCharacter, or revoking and unlocking would disagree.
std::uint8_t CharactersManager::FallbackState(std::int32_t id) const {
  switch (id) {
    case kLissik:
    case kUmbrax:
      return kAvailable;
    case kPennit:
    case kCressa:
      return IsCharacterOwned(kBrusk) ? kAvailable : kHidden;
    case kGrumbar:
    case kTorvek:
      return IsCharacterOwned(kGorran) ? kAvailable : kHidden;
    default:
      return kHidden;
  }
}

// The save flag decides only whether achievements are checked; progress is saved in both cases,
// even when the id is not in the roster.
void CharactersManager::UnlockCharacter(std::int32_t id, bool save) {
  const auto found = characters_.find(id);
  if (found != characters_.end()) {
    found->second.state = kOwned;
    auto offer = [this](std::int32_t partner) {
      const auto it = characters_.find(partner);
      // Only hidden partners are raised, so one that is already owned or has no offer keeps its
      // state.
      if (it != characters_.end() && it->second.state == kHidden) it->second.state = kAvailable;
    };
    if (id == kBrusk) {
      offer(kPennit);
      offer(kCressa);
    } else if (id == kGorran) {
      offer(kGrumbar);
      offer(kTorvek);
    }
  }
  if (save) {
    if (AchievementNotifier* achievements = AchievementNotifier::Instance()) achievements->CheckNewlyCompleted();
  }
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(false, kiv::String());
}

// The main character moves to kVexil first, so listeners to the signal still find the revoked
// character in its old state.
void CharactersManager::RevokeCharacter(std::int32_t id) {
  if (id == mainCharacter_) {
    mainCharacter_ = kVexil;
    mainCharacterChanged.Emit();
  }
  const auto found = characters_.find(id);
  if (found != characters_.end()) found->second.state = FallbackState(id);
}

bool CharactersManager::SelectCharacter(std::int32_t id) {
  // Choosing the current main character again also returns false, so the signal is sent only for a
  // real change.
  if (!IsCharacterOwned(id) || id == mainCharacter_) return false;
  mainCharacter_ = id;
  mainCharacterChanged.Emit();
  return true;
}

std::vector<std::int32_t> CharactersManager::GetOwnedCharactersOfTeam(std::int32_t team) const {
  std::vector<std::int32_t> ids;
  for (const auto& [id, info] : characters_) {
    // kNoTeam works as a wildcard and returns the owned characters of every team.
    if (info.state == kOwned && (team == kNoTeam || info.team == team)) ids.push_back(id);
  }
  return ids;
}

std::int32_t CharactersManager::GetCharacterLevel(std::int32_t id) const {
  const CharacterInfo* info = GetCharacterInfo(id);
  return info ? info->level : 1;
}

std::int32_t CharactersManager::GetMaxLevel(std::int32_t id) const {
  const CharacterInfo* info = GetCharacterInfo(id);
  // Each price is one step above level 1, so three upgrade prices give a highest level of 4.
  // Without prices it is 1.
  return info ? static_cast<std::int32_t>(info->upgradePrices.size()) + 1 : 1;
}

void CharactersManager::LevelUp(std::int32_t id) {
  const auto found = characters_.find(id);
  if (found == characters_.end() || IsMaxLevel(id)) return;
  CharacterInfo& info = found->second;
  // The lower bound matters because a stored level is loaded without a range check: a stored -3
  // becomes 1 here, not -2. In the usual case, 2 of 4 becomes 3.
  info.level = std::min(std::max(info.level + 1, 1), GetMaxLevel(id));
  // Copied so that each listener gets the level of this step, even if one of them changes the
  // roster.
  const std::int32_t level = info.level;
  levelListeners.ForEach(
      [id, level](CharacterLevelListener* listener) { listener->OnCharacterLevelChanged(id, level); });
}

const CharacterInfo* CharactersManager::GetCharacterInfo(std::int32_t id) const {
  const auto found = characters_.find(id);
  // Points at the live roster entry, so later changes show through it.
  return found == characters_.end() ? nullptr : &found->second;
}

// Updates the values of known prices but adds or removes none, so the highest level cannot change
// here. A product without a price now keeps its earlier figure.
void CharactersManager::RefreshPrices(std::int32_t id) {
  const auto found = characters_.find(id);
  GameStoreItems* shop = GameStoreItems::Instance();
  if (found == characters_.end() || !shop) return;
  CharacterInfo& info = found->second;
  const StoreProductEntry* product = shop->FindProduct(CharacterProductSpecificator(id));
  if (const ProductPrice* price = product ? product->MainPrice() : nullptr)
    info.unlockPrice = static_cast<std::int32_t>(price->price);
  for (std::size_t i = 0; i < info.upgradePrices.size(); ++i) {
    const StoreProductEntry* upgrade =
        shop->FindProduct(CharacterLevelUpProductSpecificator(id, static_cast<std::int32_t>(i) + 2));
    if (const ProductPrice* price = upgrade ? upgrade->MainPrice() : nullptr)
      info.upgradePrices[i] = static_cast<std::int32_t>(price->price);
  }
}

void CharactersManager::RefreshAllPrices() {
  for (std::int32_t id = 0; id < kCharacterCount; ++id) RefreshPrices(id);
}

// kVexil keeps its state while the others are hidden, and then the two characters that need no
// partner are offered again. The main character is set without sending mainCharacterChanged.
void CharactersManager::ResetRoster() {
  for (auto& [id, info] : characters_) {
    info.level = 1;
    if (id != kVexil) info.state = kHidden;
  }
  for (std::int32_t id : {static_cast<std::int32_t>(kLissik), static_cast<std::int32_t>(kUmbrax)}) {
    const auto found = characters_.find(id);
    if (found != characters_.end()) found->second.state = kAvailable;
  }
  mainCharacter_ = kVexil;
}

// Counts from a given record, not from the live roster, so another saved profile can be examined
// without loading it. Characters with a missing or mistyped state are not counted.
std::int32_t CharactersManager::CountOwnedInRecord(const RecordDB& record) const {
  const RecordDB::Record& stored = record.Find(kCharParamsStored);
  if (stored.type != RecordDB::kTree || !stored.tree) return 0;
  std::int32_t owned = 0;
  for (std::int32_t id = 0; id < kCharacterCount; ++id) {
    const RecordDB::Record& character = stored.tree->Find(GetCharacterName(id));
    std::int32_t state = 0;
    if (character.type == RecordDB::kTree && character.tree && ReadInt(*character.tree, kCharacterState, state) &&
        state == kOwned)
      ++owned;
  }
  return owned;
}

void CharactersManager::OnItemAvailabilityChanged(StoreProductEntry& product) {
  if (!product.MainPrice()) return;
  const std::unique_ptr<CharacterProductSpecificator> character = CharacterProductSpecificator::FromProduct(product);
  if (!character) return;
  const auto found = characters_.find(character->characterType);
  // Only kNoOffer moves on, so an owned or hidden character is not disturbed by shop updates. Once
  // saved, the new state leads to the compensation card in LoadFromProfile.
  if (found != characters_.end() && found->second.state == kNoOffer) found->second.state = kUnavailable;
}

// The first card unlocks the character and later ones raise its level. Three cards for a locked
// character at level 1 make it owned, then level 2, then level 3, provided upgrade prices reach
// that far; at the highest level a card changes nothing.
void CharactersManager::OnInventoryItemAdded(const InventoryItem& item) {
  const auto* card = kiv::Cast<const ItemCharacterCard>(&item);
  if (!card) return;
  if (IsCharacterOwned(card->characterId)) {
    LevelUp(card->characterId);
    return;
  }
  UnlockCharacter(card->characterId, false);
  // Reached only by a card that unlocks, so a card spent on a level-up sends no tracking signal.
  if (card->reason == InventoryItem::kReasonReward) {
    if (AppTrackingManager* tracking = AppTrackingManager::Instance()) tracking->Hub().sigCardObtained.Emit(item);
  }
}
