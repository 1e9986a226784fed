/*
 * Runs the boosters of a level: it holds the registered prototypes, the equipped units, the queue
 * of waiting types and the lists of running boosters. Definitions register their prototypes first,
 * PrepareRun picks the character's skill among them, StartRun starts an automatic spring, Update
 * advances the run and EndRun clears what belongs to it. An activation copies the prototype,
 * settles which unit pays for it, then either queues the type or adds a new booster to the active
 * list and starts it. Within a type the last booster in the list is the newest, and it is the one
 * that is updated.
 */
#include "Boosters/BoosterMgr.h"

#include <algorithm>
#include <cmath>

#include "Boosters/BoosterDef.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/HudControl.h"
#include "Boosters/ConsumablesDB.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MissionManager.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"

namespace {
BoosterMgr* g_instance = nullptr;

// Highest type that can be activated or priced. Loops run from 0 up to and including it, and the
// unknown type 8 lies outside.
constexpr std::int32_t kLastType = 6;
// A forced duration no further from zero than this counts as zero, which means without a time
// limit.
constexpr float kZeroDuration = 1.1920929e-7f;

bool InTutorialLevel() {
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* level = missions ? missions->GetCurrentLevelDefinition() : nullptr;
  return level && level->levelType == LevelDefinition::kTutorial;
}

void ShowSkillBar(std::uint32_t total) {
  GameLevel* level = GameLevel::Current();
  if (LevelGameModeGui* gui = level ? level->GetGameModeGui() : nullptr) gui->ShowSkillActivation(total);
}

// The price of a type's store product; false when the shop does not sell it.
bool ShopPrice(std::int32_t type, std::int32_t& price) {
  const GameStoreItems* shop = GameStoreItems::Instance();
  const StoreProductEntry* product = shop ? shop->FindProduct(BoosterProductSpecificator(type)) : nullptr;
  const ProductPrice* main = product ? product->MainPrice() : nullptr;
  if (!main) return false;
  price = static_cast<std::int32_t>(main->price);
  return true;
}

bool IsSkillType(std::int32_t type) {
  const ConsumablesDB* table = ConsumablesDB::Instance();
  const BoosterInfo* row = table ? table->GetBoosterInfo(type) : nullptr;
  return row && row->skill;
}
}  // namespace

BoosterProductSpecificator::BoosterProductSpecificator(std::int32_t boosterType) : boosterType(boosterType) {
  SetProductId("Booster_", kiv::String(BoosterInventory::TypeName(boosterType)));
}

// The newest manager becomes the global instance. The shop keeps a pointer to it as a listener, so
// the destructor has to take it off again.
BoosterMgr::BoosterMgr(HudControl& hud, BuddyControl& buddies) : hud_(hud), buddies_(buddies) {
  g_instance = this;
  playSound = [](const kiv::String& soundEvent) {
    if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, soundEvent, nullptr, 0.0f);
  };
  if (GameStoreItems* shop = GameStoreItems::Instance()) shop->Listeners().Add(this);
}

BoosterMgr::~BoosterMgr() {
  if (GameStoreItems* shop = GameStoreItems::Instance()) shop->Listeners().Remove(this);
  // The boosters go while the manager is still the one they reach.
  active_.clear();
  // A manager made later may have taken over the instance already, and its entry must survive this
  // one's end.
  if (g_instance == this) g_instance = nullptr;
}

BoosterMgr* BoosterMgr::Instance() { return g_instance; }

// Sets every price afresh: a skill type, or a type the shop does not sell, gets -1.
void BoosterMgr::InitPrices(const pugi::xml_document& /*document*/) {
  for (std::int32_t type = 0; type <= kLastType; ++type) {
    std::int32_t price = -1;
    prices_[type] = !IsSkillType(type) && ShopPrice(type, price) ? price : -1;
  }
}

// Unlike InitPrices, keeps the earlier price when the shop has none to offer. A type priced 50
// whose product cannot be found stays at 50 and does not drop to -1.
void BoosterMgr::RefreshPrices() {
  for (std::int32_t type = 0; type <= kLastType; ++type) {
    std::int32_t price = -1;
    if (!IsSkillType(type) && ShopPrice(type, price)) prices_[type] = price;
  }
}

// Keeps one prototype per type, the latest winning. Prototypes without a row all count as type 8
// and so replace one another.
void BoosterMgr::RegisterParams(std::shared_ptr<BoosterParams> prototype) {
  if (!prototype) return;
  const std::int32_t type = prototype->info ? prototype->info->type : 8;
  std::erase_if(registered_, [type](const std::shared_ptr<BoosterParams>& registered) {
    return (registered->info ? registered->info->type : 8) == type;
  });
  registered_.push_back(std::move(prototype));
}

void BoosterMgr::UnregisterParams(const BoosterParams* prototype) {
  std::erase_if(registered_,
                [prototype](const std::shared_ptr<BoosterParams>& held) { return held.get() == prototype; });
  // The skill shares ownership of its prototype, so it has to be released too, or the prototype
  // would outlive its definition along with the pointers it holds into the level.
  if (skill_.get() == prototype) skill_.reset();
}

// Skips prototypes without a row, so a non-null result has a valid info pointer, which the callers
// read without checking.
BoosterParams* BoosterMgr::FindPrototype(std::int32_t type) const {
  for (const std::shared_ptr<BoosterParams>& registered : registered_) {
    if (registered->info && registered->info->type == type) return registered.get();
  }
  return nullptr;
}

std::unique_ptr<Booster> BoosterMgr::MakeBooster(std::int32_t type, std::shared_ptr<BoosterParams> params) const {
  switch (type) {
    case BoosterDef::kMagnet:
      return std::make_unique<BoosterMagnet>(std::move(params));
    case BoosterDef::kSpring:
      return std::make_unique<BoosterSpring>(std::move(params));
    case BoosterDef::kInvincible:
      return std::make_unique<BoosterInvincible>(std::move(params));
    case BoosterDef::kTimeFreeze:
      return std::make_unique<BoosterTimeFreeze>(std::move(params));
    case BoosterDef::kConvertCollectiblesRings:
      return std::make_unique<BoosterConvertCollectiblesRings>(std::move(params));
    case BoosterDef::kConvertEnemies:
      return std::make_unique<BoosterConvertEnemies>(std::move(params));
    // Stands for type 6, the one value left once ActivateBooster has limited the type to 0 through
    // 6.
    default:
      return std::make_unique<BoosterInvincibilityMagnet>(std::move(params));
  }
}

// Prototypes must be registered before this, because the skill is searched for among them. Without
// a match the skill bar is not shown.
void BoosterMgr::PrepareRun() {
  enabled = true;
  skillRingsOverride = 0;
  const CharactersManager* roster = CharactersManager::Instance();
  const CharacterDef* definition =
      roster ? CharactersManager::GetCharacterDef(roster->GetCurrentCharacterId()) : nullptr;
  const std::int32_t skillType = definition ? definition->skill : CharacterDef::kNoSkill;
  for (const std::shared_ptr<BoosterParams>& registered : registered_) {
    if (registered->info && registered->info->type == skillType) {
      skill_ = registered;
      // A negative count is raised to 0 first; cast as it is, -1 would become 4294967295.
      ShowSkillBar(static_cast<std::uint32_t>(std::max(registered->info->ringsToActivate, 0)));
      break;
    }
  }
}

// Starts the spring only, and only if it is not activated by hand. There is no tutorial check
// here, while ActivatePending starts no equipped booster in a tutorial level.
void BoosterMgr::StartRun() {
  std::vector<std::int32_t> types;
  for (const auto& [type, entry] : equipped_) types.push_back(type);
  for (std::int32_t type : types) {
    const BoosterParams* prototype = FindPrototype(type);
    if (prototype && type == BoosterDef::kSpring && !prototype->info->manualActivation &&
        !HasActiveBooster(BoosterDef::kSpring))
      ActivateBooster(type, kAutomatic, 0.0f);
  }
}

// Mode 1 stops every running booster. The equipped units are not cleared here, but the prototypes
// are, so definitions have to register again before the next run can activate anything.
void BoosterMgr::EndRun() {
  StopBoosters(1);
  registered_.clear();
  pending_.clear();
  skill_.reset();
}

void BoosterMgr::Update(std::uint32_t elapsedMs) {
  if (!enabled) return;
  // The types are copied because a removal can erase entries from the map; each one is then looked
  // up again, as it may have gone in the meantime.
  std::vector<std::int32_t> types;
  for (const auto& [type, list] : active_) types.push_back(type);
  for (std::int32_t type : types) {
    const auto found = active_.find(type);
    if (found == active_.end() || found->second.empty()) continue;
    // Only the newest booster of a type advances. With two magnets in the list the second uses up
    // its time first, and the first goes on from where it stood once the second is removed.
    Booster* newest = found->second.back().get();
    newest->Update(elapsedMs);
    if (!newest->params->active) RemoveActive(newest);
  }
  // Comes after the removals, so a booster that ended in this update can be followed by the next
  // one at once, and before the timer, which then shows the new one.
  ActivatePending();
  UpdateTimer();
}

// The HUD has a single timer, so the search runs backwards over types and then over each list, and
// the first timed booster found fills it. The origin serves as position when there is no
// character.
void BoosterMgr::UpdateTimer() {
  for (auto type = active_.rbegin(); type != active_.rend(); ++type) {
    for (auto booster = type->second.rbegin(); booster != type->second.rend(); ++booster) {
      if (!(*booster)->IsTimed()) continue;
      hud_.SetBoosterTimerVisible(true);
      MgrCharacterMain* manager = MgrCharacterMain::Instance();
      const Character* character = manager ? manager->GetCharacter().get() : nullptr;
      const float origin[3] = {0, 0, 0};
      hud_.SetBoosterTimer(character ? character->Entity::GetPosition() : origin, (*booster)->GetProgress());
      return;
    }
  }
  hud_.SetBoosterTimerVisible(false);
}

void BoosterMgr::ActivatePending() {
  // Queued types wait for the invincibility magnet to end, and for nothing else. A magnet queued
  // during a plain magnet starts at the next update and runs on top of it. Their units were
  // consumed when they were queued, so the kQueued source takes no further one.
  if (!pending_.empty() && !HasActiveBooster(BoosterDef::kInvincibilityMagnet)) {
    const std::deque<std::int32_t> queued = std::move(pending_);
    pending_.clear();
    for (std::int32_t type : queued) ActivateBooster(type, kQueued, 0.0f);
  }
  // Activation can consume the last unit and erase its entry, so the loop must not walk the
  // equipped map itself.
  std::vector<std::int32_t> types;
  for (const auto& [type, entry] : equipped_) types.push_back(type);
  const bool tutorial = InTutorialLevel();
  for (std::int32_t type : types) {
    const BoosterParams* prototype = FindPrototype(type);
    if (prototype && !prototype->info->manualActivation && !tutorial && !HasActiveBooster(type))
      ActivateBooster(type, kAutomatic, 0.0f);
  }
}

// The source decides who pays. Forced takes the caller's duration and no unit; manual and
// automatic need an equipped unit; other sources, such as queued and granted, start with the
// prototype's values and take nothing. True means started or queued. False means a type out of
// range, no prototype or no unit, and then nothing has changed.
bool BoosterMgr::ActivateBooster(std::int32_t type, std::uint8_t source, float durationOverride) {
  if (type < 0 || type > kLastType) return false;
  const BoosterParams* prototype = FindPrototype(type);
  if (!prototype) return false;
  // Each booster works on its own copy, so changes to time or source do not reach the prototype.
  std::shared_ptr<BoosterParams> params = CopyBoosterParams(*prototype);
  if (source == kForced) {
    // For a timed prototype an override of 0 removes the time limit and one of 5 sets the duration
    // to 5. An untimed prototype ignores the override.
    if (params->timed && std::fabs(durationOverride) <= kZeroDuration) {
      params->timed = false;
    } else if (params->timed) {
      params->duration = durationOverride;
    }
  } else if (source == kManual || source == kAutomatic) {
    const auto entry = equipped_.find(type);
    if (entry == equipped_.end() || entry->second.count == 0) return false;
    // Has to be read before ConsumeBooster, which takes this flag off the list and may erase the
    // entry, leaving the iterator invalid.
    params->freeUnit = !entry->second.freeUnits.empty() && entry->second.freeUnits.back();
    if (type == BoosterDef::kTimeFreeze && params->freeUnit) {
      if (auto* freeze = kiv::Cast<BoosterTimeFreezeParams>(params.get())) freeze->duration = freeze->freeDuration;
    }
    // A spring's unit stays equipped when it starts; the other types pay at this point.
    if (type != BoosterDef::kSpring) ConsumeBooster(type);
    if (source == kManual) {
      const bool magnetBusy =
          HasActiveBooster(BoosterDef::kMagnet) || HasActiveBooster(BoosterDef::kInvincibilityMagnet);
      const bool invincibleBusy =
          HasActiveBooster(BoosterDef::kInvincible) || HasActiveBooster(BoosterDef::kInvincibilityMagnet);
      // Only a manual start can be queued. The copied parameters are dropped here, and a new copy
      // is made when the queue is worked off.
      if ((type == BoosterDef::kMagnet && magnetBusy) || (type == BoosterDef::kInvincible && invincibleBusy)) {
        pending_.push_back(type);
        RefreshBoosterButtons();
        return true;
      }
    }
  }
  std::unique_ptr<Booster> booster = MakeBooster(type, std::move(params));
  Booster* started = booster.get();
  started->SetSource(source);
  // The booster joins the list before it starts, so that it can be found and removed if it ends
  // inside Start. For the same reason the raw pointer is not used after that call.
  AddActive(std::move(booster));
  started->Start();  // a spring without charges ends and goes at once
  RefreshBoosterButtons();
  return true;
}

void BoosterMgr::AddActive(std::unique_ptr<Booster> booster) {
  const std::int32_t type = booster->GetType();
  active_[type].push_back(std::move(booster));
}

// The pointer must still be valid, since its type is read first. A booster that is not in the list
// is left alone.
void BoosterMgr::RemoveActive(Booster* booster) {
  const auto found = active_.find(booster->GetType());
  if (found == active_.end()) return;
  std::vector<std::unique_ptr<Booster>>& list = found->second;
  const auto it = std::find_if(list.begin(), list.end(),
                               [booster](const std::unique_ptr<Booster>& held) { return held.get() == booster; });
  if (it == list.end()) return;
  // Holds the booster until the function returns, so its destructor runs when the list and the map
  // are already up to date.
  std::unique_ptr<Booster> leaving = std::move(*it);
  list.erase(it);
  if (list.empty()) {
    active_.erase(found);
    RefreshBoosterButtons();
  }
}

void BoosterMgr::RefreshBoosterButtons() const { hud_.RefreshBoosterButtons(); }

// Another unit of an equipped type needs no prototype, but a first unit does; without one nothing
// is added. The free flags are kept in order of arrival, and the last one added is used first.
void BoosterMgr::AddEquippedBooster(std::int32_t type, bool free) {
  const auto entry = equipped_.find(type);
  if (entry != equipped_.end()) {
    entry->second.freeUnits.push_back(free);
    ++entry->second.count;
  } else if (const BoosterParams* prototype = FindPrototype(type)) {
    EquippedBooster added;
    added.freeUnits = {free};
    added.count = 1;
    if (prototype->info->manualActivation) {
      // Takes the lowest button slot no other type holds: with slot 0 taken the new type gets 1.
      // If all are taken the slot keeps its default.
      for (std::int32_t slot = 0; slot < kButtonSlots; ++slot) {
        const bool taken = std::any_of(equipped_.begin(), equipped_.end(),
                                       [slot](const auto& other) { return other.second.buttonSlot == slot; });
        if (!taken) {
          added.buttonSlot = slot;
          break;
        }
      }
    }
    equipped_.emplace(type, added);
  }
  RefreshBoosterButtons();
}

// Uses up the newest unit, and only a unit that is not free is also taken from the player's
// inventory. With flags false, true and count 2, the first call takes the free unit and leaves 1;
// the second takes the other, erases the entry and removes one item from the inventory.
void BoosterMgr::ConsumeBooster(std::int32_t type) {
  bool free = false;
  std::int32_t remaining = 0;
  const auto entry = equipped_.find(type);
  if (entry != equipped_.end()) {
    if (!entry->second.freeUnits.empty()) {
      free = entry->second.freeUnits.back();
      entry->second.freeUnits.pop_back();
    }
    remaining = --entry->second.count;
    if (remaining <= 0) {
      remaining = 0;
      equipped_.erase(entry);
    }
  }
  equippedInventory_.SetCount(type, remaining);
  if (AppTrackingManager* tracking = AppTrackingManager::Instance()) tracking->Hub().sigBoosterPicked.Emit(type);
  if (!free) {
    if (InventoryMgr* inventory = InventoryMgr::Instance()) inventory->RemoveItem(ItemBooster(type, 1), 1);
  }
}

// Mode 0 stops just the boosters whose row says removeAfterDie, modes 1 and 2 stop all of them,
// and any other mode is ignored.
void BoosterMgr::StopBoosters(std::int32_t mode) {
  if (mode < 0 || mode > 2) return;
  // Collected beforehand, because RemoveActive changes the lists and the map that the loops above
  // it walk.
  std::vector<Booster*> stopping;
  for (const auto& [type, list] : active_) {
    for (const std::unique_ptr<Booster>& booster : list) {
      if (mode != 0 || (booster->params->info && booster->params->info->removeAfterDie))
        stopping.push_back(booster.get());
    }
  }
  for (Booster* booster : stopping) {
    booster->Stop(false);
    RemoveActive(booster);
  }
}

bool BoosterMgr::IsManualBoosterActive() const {
  for (const auto& [type, list] : active_) {
    for (const std::unique_ptr<Booster>& booster : list) {
      if (booster->params->info && booster->params->info->manualActivation) return true;
    }
  }
  return false;
}

bool BoosterMgr::IsSkillActive() const { return skill_ && skill_->info && HasActiveBooster(skill_->info->type); }

// Starts the skill once the rings reach the threshold. With 100 in the row and no override, 99
// rings give false and 100 activate it; an override of 25 lowers that to 25. A skill already
// running is not started a second time.
bool BoosterMgr::OnRingsCollected(std::uint32_t rings) {
  if (!skill_ || !skill_->info) return false;
  // The 64-bit type lets the unsigned ring count and the signed threshold be compared without
  // either one wrapping.
  const std::int64_t threshold = skillRingsOverride != 0 ? skillRingsOverride : skill_->info->ringsToActivate;
  if (HasActiveBooster(skill_->info->type) || static_cast<std::int64_t>(rings) < threshold) return false;
  return ActivateBooster(skill_->info->type, kGranted, 0.0f);
}

// Zero ends the override, and the bar goes back to the row's count, or to 0 when there is no
// skill.
void BoosterMgr::OverrideSkillActivation(std::uint32_t rings) {
  std::uint32_t total = rings;
  if (rings == 0 && skill_ && skill_->info)
    total = static_cast<std::uint32_t>(std::max(skill_->info->ringsToActivate, 0));
  ShowSkillBar(total);
  skillRingsOverride = static_cast<std::int32_t>(rings);
}
