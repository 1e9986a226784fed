/*
 * Keeps a record of state and price per buddy, reads the ability values by level, and ties the
 * level's buddy entities to two team slots that move with the main character. Init fills the
 * records and the value table that later queries read. Entities register as the level builds, and
 * a slot that already carries a matching name takes its entity. OnLevelPostInit then works out the
 * slot offsets from the models, and Update runs the abilities and the follow state. Turning
 * following off and on again leads from stopped through rejoining back to following. Shop and
 * inventory notifications change prices and states between these steps.
 */
#include "Buddies/BuddiesManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <pugixml.hpp>

#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyEntity.h"
#include "Buddies/BuddySlot.h"
#include "Buddies/BuddyType.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Deco.h"
#include "Entities/GlobalParams.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/LevelRunInfo.h"
#include "core/Log.h"
#include "scene/Model.h"

namespace {
BuddiesManager* g_instance = nullptr;
constexpr std::int32_t kModeGameplay = 4;
// The cosine of 45 degrees: it splits a distance along a diagonal into equal shares on two axes.
constexpr float kHalfSqrt2 = 0.70710677f;

// Both slots are constructed from this one template; being a function-local static, it is built on
// the first call and the returned reference stays valid afterwards.
EntityTemplate& SlotTemplate() {
  static EntityTemplate entityTemplate = [] {
    EntityTemplate made;
    made.name = kiv::String("BuddySlot");
    return made;
  }();
  return entityTemplate;
}

// The half extents and the reference point of a buddy's model.
struct ModelBox {
  float half[3] = {0, 0, 0};
  // Only the second component is read, to decide which of two buddies stands in front.
  float reference[3] = {0, 0, 0};
};
// A missing buddy, deco or model gives a box of zeros, so the offset computed from it falls back
// to the plain settings.
ModelBox BoxOf(const BuddyEntity* buddy) {
  ModelBox box;
  const Deco* model = buddy ? buddy->GetModel() : nullptr;
  const kiv::scene::Model* shown = model ? model->GetModel() : nullptr;
  if (!shown) return box;
  for (int i = 0; i < 3; ++i) {
    box.half[i] = (shown->boxMax[i] - shown->boxMin[i]) * 0.5f;
    box.reference[i] = shown->sphereCentre[i];
  }
  return box;
}
}  // namespace

// The shop and the inventory must exist by now for their notifications to arrive, since this is
// where the manager joins their listener lists.
BuddiesManager::BuddiesManager() {
  g_instance = this;
  if (GameStoreItems* shop = GameStoreItems::Instance()) shop->Listeners().Add(this);
  if (InventoryMgr* inventory = InventoryMgr::Instance()) inventory->ItemListeners().Add(this);
  for (auto& slot : slots_) slot = std::make_unique<BuddySlot>(SlotTemplate());
}

// Each buddy is detached from its slot before the slot goes, so it keeps no destroyed parent. The
// unique_ptr gives up the slot before Unlink, because Unlink destroys it and a second delete would
// follow.
BuddiesManager::~BuddiesManager() {
  for (auto& slot : slots_) {
    if (BuddyEntity* held = slot->GetBuddy()) held->AttachToNode(nullptr, kiv::String(), kAttachFollow);
    slot->ForgetBuddy();
    // Unlinking a slot (it has no release handler) destroys it.
    slot.release()->Unlink();
  }
  if (GameStoreItems* shop = GameStoreItems::Instance()) shop->Listeners().Remove(this);
  if (InventoryMgr* inventory = InventoryMgr::Instance()) inventory->ItemListeners().Remove(this);
  records_.clear();
  abilityLevels_.clear();
  registered_.clear();
  // The test keeps a manager that is destroyed late from clearing the pointer to a newer one.
  if (g_instance == this) g_instance = nullptr;
}

BuddiesManager* BuddiesManager::Instance() { return g_instance; }

// Init and both reset methods take the state from here, so a reset also drops a state that came
// from the shop.
BuddyState BuddiesManager::InitialState(std::int32_t buddyType) {
  if (buddyType == 0) return BuddyState::kOwned;
  if (buddyType == 1 || buddyType == 2) return BuddyState::kStarter;
  return BuddyState::kLocked;
}

void BuddiesManager::Init(const pugi::xml_document& database) {
  records_.max_load_factor(1.0f);
  for (std::int32_t type = 0; type < BuddyType::kCount; ++type) {
    // A record that already exists keeps its state here; a buddy with no product in the shop stays
    // at its initial state and kNoPrice.
    if (!records_.contains(type)) records_[type] = BuddyRecord{type, InitialState(type), BuddyRecord::kNoPrice};
    const StoreProductEntry* product = FindProduct(type);
    if (!product) continue;
    if (const ProductPrice* price = product->MainPrice())
      records_[type].price = static_cast<std::int32_t>(price->price);
    else
      records_[type].state = BuddyState::kUnpriced;
  }

  // A missing table yields an empty node whose child range is empty, so the loop is skipped and no
  // ability has values.
  const pugi::xml_node table = database.document_element().child("BuddyAbility");
  for (const pugi::xml_node row : table.children()) {
    if (row.type() != pugi::node_element) continue;
    BuddyAbilityLevels entry;
    entry.buddyType = BuddyType::kNone;
    const char* buddyName = row.attribute("BuddyName").value();
    // An unknown buddy name is only logged; the row is still read and stored, as the table is
    // looked up by ability type.
    if (!BuddyType::Parse(buddyName, entry.buddyType)) {
      KIV_LOG(kiv::kLogError, "Can't parse BuddyType from string - '%s'", buddyName);
    }
    const char* abilityName = row.attribute("AbilityType").value();
    if (!BuddyAbility::ParseAbilityType(abilityName, entry.abilityType)) {
      KIV_LOG(kiv::kLogError, "Can't parse BuddyAbilityType from string - '%s'", abilityName);
    }
    // Only element children are counted, so levels have no gaps: children with the values 5, 7.5
    // and 10 become levels 0, 1 and 2. A child without the attribute reads as 0.
    std::int32_t level = 0;
    for (const pugi::xml_node value : row.children()) {
      if (value.type() != pugi::node_element) continue;
      entry.levels[level++] = std::strtof(value.attribute("value").value(), nullptr);
    }
    abilityLevels_.emplace(entry.abilityType, std::move(entry));  // the first row of a type wins
  }
}

// The pointer leads into the map. Adding records does not move existing ones, so it holds until
// its record is erased.
const BuddyRecord* BuddiesManager::GetRecord(std::int32_t buddyType) const {
  const auto found = records_.find(buddyType);
  return found != records_.end() ? &found->second : nullptr;
}

const BuddyAbilityLevels* BuddiesManager::GetAbilityLevels(std::int32_t abilityType) const {
  const auto found = abilityLevels_.find(abilityType);
  return found != abilityLevels_.end() ? &found->second : nullptr;
}

// The index is not checked; it must be 0 or 1.
const float* BuddiesManager::SlotOffset(std::int32_t index) const { return slots_[index]->offset; }

// The entity joins the list before the slots are searched, because GetActiveBuddyAbility accepts
// only registered buddies. A slot named before the level was built gets its entity here, and the
// first match ends the search.
void BuddiesManager::RegisterBuddy(BuddyEntity* buddy) {
  if (!buddy) return;
  registered_.push_back(buddy);
  for (auto& slot : slots_) {
    if (slot->IsAssigned() && slot->GetName() == buddy->Entity::GetName()) {
      slot->PlaceBuddy(buddy);
      return;
    }
  }
}

// Slots are matched by name, so the entity forgotten and deactivated is the one the slot holds.
// The slot lets go of it before the deactivation.
void BuddiesManager::UnregisterBuddy(BuddyEntity* buddy) {
  std::erase(registered_, buddy);
  if (!buddy) return;
  for (auto& slot : slots_) {
    BuddyEntity* held = slot->GetBuddy();
    if (slot->IsAssigned() && held && held->Entity::GetName() == buddy->Entity::GetName()) {
      slot->ForgetBuddy();
      held->Deactivate();
    }
  }
}

// An assigned slot may still be without an entity, so callers must test GetBuddy before using it.
std::vector<BuddySlot*> BuddiesManager::GetActiveBuddies() const {
  std::vector<BuddySlot*> active;
  for (const auto& slot : slots_) {
    if (slot->IsAssigned()) active.push_back(slot.get());
  }
  return active;
}

BuddyAbility* BuddiesManager::GetActiveBuddyAbility(std::int32_t abilityType) const {
  for (const auto& slot : slots_) {
    BuddyEntity* buddy = slot->IsAssigned() ? slot->GetBuddy() : nullptr;
    // The search compares pointers only, so a slot's buddy that is no longer registered is skipped
    // without being dereferenced.
    if (!buddy || std::find(registered_.begin(), registered_.end(), buddy) == registered_.end()) continue;
    BuddyAbility* ability = buddy->GetAbility();
    if (ability && ability->GetType() == abilityType) return ability;
  }
  return nullptr;
}

BuddyEntity* BuddiesManager::FindBuddyByName(const kiv::String& name) const {
  for (BuddyEntity* buddy : registered_) {
    if (buddy->Entity::GetName() == name) return buddy;
  }
  return nullptr;
}

// Unlike RegisterBuddy, this does not require the slot to carry the buddy's name beforehand.
void BuddiesManager::PlaceBuddyInSlot(std::int32_t slot, const kiv::String& name) {
  if (slot < 0 || slot > 1) return;
  if (BuddyEntity* buddy = FindBuddyByName(name)) slots_[slot]->PlaceBuddy(buddy);
}

// Works from the slot names alone, so it also answers while the buddy has no entity in the level.
// The empty test keeps a type without an identifier from matching a slot with an empty name.
bool BuddiesManager::IsBuddyInTeam(std::int32_t buddyType) const {
  const kiv::String& identifier = BuddyType::Identifier(buddyType);
  for (const auto& slot : slots_) {
    // Interned names compare ignoring case; the team compares them exactly.
    if (slot->IsAssigned() && slot->GetName().View() == identifier.View() && !identifier.IsEmpty()) return true;
  }
  return false;
}

// When there is no main character the output is left unwritten, so callers must check the result
// first.
bool BuddiesManager::MainCharacterPosition(float out[3]) const {
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  const Character* character = manager ? manager->GetCharacter().get() : nullptr;
  if (!character) return false;
  const float* position = character->Entity::GetPosition();
  for (int i = 0; i < 3; ++i) out[i] = position[i];
  return true;
}

// A repeated call in the same direction returns at once, so it neither restarts a running rejoin
// nor overwrites the place where following stopped.
void BuddiesManager::SetBuddiesFollowing(bool on) {
  if (on) {
    if (followState_ == kRejoining) return;
    followState_ = kRejoining;
    for (auto& slot : slots_) {
      if (slot->IsHolding()) slot->GetBuddy()->AttachToNode(slot.get(), kiv::String(), kAttachFollow);
    }
    // An empty displacement tells the next Update to measure how far the character has gone since
    // the stop.
    displacement_.reset();
    rejoinTimer_ = 0.0f;
  } else {
    if (followState_ == kStopped) return;
    followState_ = kStopped;
    for (auto& slot : slots_) {
      if (slot->IsAssigned()) slot->AttachToNode(nullptr, kiv::String(), kAttachFollow);
    }
    float position[3];
    // Kept as the start point of the later rejoin; without a main character the earlier value
    // stays.
    if (MainCharacterPosition(position)) stopPosition_ = std::array<float, 3>{position[0], position[1], position[2]};
  }
}

// Used both at level start and at the end of a rejoin. The slot is attached to the character
// before its offset is set; without a character it receives the offset but no new parent.
void BuddiesManager::PlaceSlotsAtOffsets() {
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  Character* character = manager ? manager->GetCharacter().get() : nullptr;
  for (auto& slot : slots_) {
    if (!slot->IsAssigned()) continue;
    if (character) slot->AttachToNode(character, kiv::String(), kAttachOffset);
    slot->SetPosition(slot->offset, 1);
  }
}

void BuddiesManager::OnLevelPostInit() {
  const GameLevel* level = GameLevel::Current();
  if (level && !level->IsGameplay()) {
    // The stable sort keeps registration order among equal priorities. A level that is not
    // gameplay ends here, with its slots untouched.
    std::stable_sort(registered_.begin(), registered_.end(), [](const BuddyEntity* a, const BuddyEntity* b) {
      return static_cast<std::int32_t>(a->sortPriority) < static_cast<std::int32_t>(b->sortPriority);
    });
    return;
  }
  const GlobalParams* params = GlobalParams::Instance();
  // A local copy, with defaults when the level has no settings; the offset pointer below refers
  // into it.
  const BuddySettings settings = params && params->buddySettings ? *params->buddySettings : BuddySettings();
  const float* o = settings.offset;
  // Half the spacing on each of two axes. A distance of 2 gives about 0.707, so points at +c and
  // -c on both axes lie 1.414 apart on each and 2 apart in a straight line.
  const float c = settings.distanceBetween * kHalfSqrt2 * 0.5f;
  BuddySlot& first = *slots_[0];
  BuddySlot& second = *slots_[1];
  if (first.IsHolding() && second.IsHolding()) {
    const ModelBox box0 = BoxOf(first.GetBuddy());
    const ModelBox box1 = BoxOf(second.GetBuddy());
    // The buddy with the lower reference point goes in front; on a tie slot 0 does.
    const bool slot1First = box1.reference[1] < box0.reference[1];
    BuddySlot& front = slot1First ? second : first;
    BuddySlot& back = slot1First ? first : second;
    const ModelBox& frontBox = slot1First ? box1 : box0;
    const ModelBox& backBox = slot1First ? box0 : box1;
    // With a zero base offset, a distance of 2 and half extents of 0.5 and 0.4 on the first two
    // axes, the front slot lands at (0.207, 0, 1.107) and the back one at (-1.207, 0, -0.307).
    const float frontOffset[3] = {o[0] + c - frontBox.half[0], o[1], o[2] + c + frontBox.half[1]};
    const float backOffset[3] = {o[0] - c - backBox.half[0], o[1], o[2] - c + backBox.half[1]};
    std::copy(frontOffset, frontOffset + 3, front.offset);
    std::copy(backOffset, backOffset + 3, back.offset);
  } else {
    // A lone buddy needs no spacing; its offset depends only on the settings and its own box.
    for (auto& slot : slots_) {
      if (!slot->IsHolding()) continue;
      const ModelBox box = BoxOf(slot->GetBuddy());
      const float offset[3] = {o[0] - box.half[0], o[1] + box.half[2], o[2] + box.half[1]};
      std::copy(offset, offset + 3, slot->offset);
    }
  }
  for (auto& slot : slots_) {
    if (!slot->IsAssigned()) continue;
    slot->SetRenderEnabled(true);
    slot->Activate();
  }
  PlaceSlotsAtOffsets();
  // Ends a stop or rejoin left over from before this level.
  followState_ = kFollowing;
}

// The argument is ignored; times come from the shared frame state. Abilities advance in all three
// follow states, but only in gameplay with no in-level screen.
void BuddiesManager::Update(std::uint32_t /*elapsedMs*/) {
  const LevelFrameState& frame = LevelFrameState::Instance();
  if (frame.applicationMode != kModeGameplay || frame.inLevelScreen) return;
  for (auto& slot : slots_) {
    BuddyEntity* buddy = slot->IsAssigned() ? slot->GetBuddy() : nullptr;
    if (buddy && buddy->GetAbility()) buddy->GetAbility()->Update(frame.frameTimeMs);
  }
  // While following or stopped the slots update themselves; during a rejoin this method sets their
  // positions directly instead.
  if (followState_ != kRejoining) {
    for (auto& slot : slots_) {
      if (slot->IsAssigned()) slot->Update();
    }
    return;
  }
  float p[3];
  // Without a main character the rejoin pauses: its state and timer stay as they are.
  if (!MainCharacterPosition(p)) return;
  const std::array<float, 3> position = {p[0], p[1], p[2]};
  // The first frame of a rejoin only measures. A stop at x = 10 with the character now at x = 25
  // gives a displacement of 15, and no slot moves until the next frame.
  if (!displacement_) {
    // Following turned on before it was ever turned off re-joins from where the character is.
    const std::array<float, 3> stop = stopPosition_.value_or(position);
    displacement_ = std::array<float, 3>{p[0] - stop[0], p[1] - stop[1], p[2] - stop[2]};
  } else {
    const GlobalParams* params = GlobalParams::Instance();
    const float back = params && params->buddySettings ? params->buddySettings->backTransitionTime : 0.0f;
    // A transition time of 0, also used when settings are missing, fails this test, so the slots
    // snap into place and the division below does not see a zero.
    if (rejoinTimer_ < back) {
      rejoinTimer_ += frame.unscaledFrameTimeS;
      const std::array<float, 3> previous = previousCharacterPosition_.value_or(position);
      const float dt = frame.unscaledFrameTimeS;
      // The share of the displacement added this frame shrinks linearly as the timer nears the
      // transition time. With a time of 1 and frames of 0.1, the first share is 0.1 * 0.9 = 0.09,
      // which moves a slot 1.35 of a displacement of 15.
      const float weight = dt * (back - rejoinTimer_) / (back * std::sqrt(back));
      for (auto& slot : slots_) {
        if (!slot->IsAssigned()) continue;
        const float* current = slot->Entity::GetPosition();
        float moved[3];
        // The character's own movement since the last frame is added in full, so the slots keep
        // pace while they close the gap.
        for (int i = 0; i < 3; ++i) moved[i] = current[i] + (p[i] - previous[i]) + (*displacement_)[i] * weight;
        slot->SetPosition(moved);
      }
    } else {
      // Whatever distance the weighted steps left is closed here, by attaching the slots to the
      // character again at their exact offsets.
      PlaceSlotsAtOffsets();
      followState_ = kFollowing;
    }
  }
  // Written only during a rejoin. The measuring frame refreshes it too, so the first moving frame
  // does not use a position from an earlier rejoin.
  previousCharacterPosition_ = position;
}

void BuddiesManager::RefreshTexts() {
  for (BuddyEntity* buddy : registered_) buddy->RefreshTexts();
}

// Any earlier state becomes owned. Without a record, as before Init, nothing changes and the
// answer is null.
BuddyRecord* BuddiesManager::UnlockBuddy(std::int32_t buddyType) {
  const auto found = records_.find(buddyType);
  if (found == records_.end()) return nullptr;
  found->second.state = BuddyState::kOwned;
  return &found->second;
}

void BuddiesManager::ResetBuddy(std::int32_t buddyType) {
  const auto found = records_.find(buddyType);
  // Only the state goes back; the price stays.
  if (found != records_.end()) found->second.state = InitialState(buddyType);
  for (auto& slot : slots_) {
    if (slot->GetBuddy() && slot->GetBuddy()->buddyType == buddyType) slot->Clear();
  }
}

// Clears the team before the states, so no slot keeps a buddy that has just stopped being owned.
void BuddiesManager::ResetAll() {
  for (auto& slot : slots_) {
    if (slot->IsAssigned()) slot->Clear();
  }
  for (auto& [type, record] : records_) record.state = InitialState(type);
}

bool BuddiesManager::IsBuddyUnlocked(std::int32_t buddyType) const {
  const BuddyRecord* record = GetRecord(buddyType);
  return record && record->state == BuddyState::kOwned;
}

// Not the opposite of IsBuddyUnlocked: starter, priced and unpriced buddies, and those without a
// record, answer false to both.
bool BuddiesManager::IsBuddyLocked(std::int32_t buddyType) const {
  const BuddyRecord* record = GetRecord(buddyType);
  return record && record->state == BuddyState::kLocked;
}

// The order follows the hash map and is unspecified; a caller that needs a fixed order must sort.
std::vector<std::int32_t> BuddiesManager::GetOwnedBuddies() const {
  std::vector<std::int32_t> owned;
  for (const auto& [type, record] : records_) {
    if (record.state == BuddyState::kOwned) owned.push_back(type);
  }
  return owned;
}

// A product that has no price leaves the old one in place, and the state is not touched here.
void BuddiesManager::RefreshPrice(std::int32_t buddyType) {
  const StoreProductEntry* product = FindProduct(buddyType);
  const ProductPrice* price = product ? product->MainPrice() : nullptr;
  const auto found = records_.find(buddyType);
  if (price && found != records_.end()) found->second.price = static_cast<std::int32_t>(price->price);
}

void BuddiesManager::RefreshPrices() {
  for (std::int32_t type = 0; type < BuddyType::kCount; ++type) RefreshPrice(type);
}

// Moves only an unpriced buddy to priced, so an owned or locked one keeps its state. The price
// itself is taken over by RefreshPrice.
void BuddiesManager::OnItemAvailabilityChanged(StoreProductEntry& product) {
  if (!product.MainPrice()) return;
  const std::unique_ptr<BuddyProductSpecificator> buddy = BuddyProductSpecificator::FromProduct(product);
  if (!buddy) return;
  const auto found = records_.find(buddy->buddyType);
  if (found != records_.end() && found->second.state == BuddyState::kUnpriced)
    found->second.state = BuddyState::kPriced;
}

void BuddiesManager::OnInventoryItemAdded(const InventoryItem& item) {
  const auto* card = kiv::Cast<const ItemBuddyCard>(&item);
  if (!card) return;
  const std::int32_t type = card->buddyType;
  // A card for a buddy already owned, or for one without a record, has no effect and sends no
  // signal.
  if (!GetRecord(type) || IsBuddyUnlocked(type)) return;
  UnlockBuddy(type);
  // The unlock comes first, so listeners to this signal already find the buddy owned. Cards gained
  // for other reasons unlock silently.
  if (item.reason == InventoryItem::kReasonReward) {
    if (AppTrackingManager* tracking = AppTrackingManager::Instance()) tracking->Hub().sigCardObtained.Emit(item);
  }
}

// Without a shop the answer is null, which callers treat like a buddy that is not on sale.
const StoreProductEntry* BuddiesManager::FindProduct(std::int32_t buddyType) {
  const GameStoreItems* shop = GameStoreItems::Instance();
  return shop ? shop->FindProduct(BuddyProductSpecificator(buddyType)) : nullptr;
}
