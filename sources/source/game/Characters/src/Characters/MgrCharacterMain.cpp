/*
 * Runs the main character through a level: Init builds it from the level's record and the roster's
 * current choice, then Update checks it each frame and turns a stuck or fallen runner into an
 * ability request rather than killing it directly. Touches take the same way through the
 * character's abilities. The revive offer is separate from that path; its price depends on
 * reviveCount, which Init resets and ShowRevivePopup advances. Without a character the frame
 * checks, touches and placement do nothing, so a level whose Init failed still updates without a
 * runner.
 */
#include "Characters/MgrCharacterMain.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharactersManager.h"
#include "Characters/RingsHitDef.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "Entities/GlobalParams.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameLevel/LevelFrameState.h"
#include "Online/CrmConfigMgr.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "mirel/Project.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"

const kiv::String MgrCharacterMain::kRecordName("MainCharacterDef");

namespace {
MgrCharacterMain* g_instance = nullptr;

// Run statistics the manager writes and reads.
constexpr std::int32_t kStatStartDistance = 9;
constexpr std::int32_t kStatPosition = 10;
constexpr std::int32_t kStatRunResult = 18;
// Three seconds' worth of running at the chunk's speed.
constexpr float kStartDistanceMs = 3000.0f;
// The rotation facing the run: a quarter turn about z.
constexpr float kRunFacing[4] = {0.0f, 0.0f, -0.70710677f, 0.70710677f};
constexpr float kStartShift[3] = {4.1f, 0.0f, 0.1f};

// Replaces the figure instead of adding to it; Update writes the position every frame, and AddStat
// alone would pile those values up.
void SetStat(MgrStatistics& stats, std::int32_t kind, float value) {
  stats.ResetStat(kind);
  stats.AddStat(kind, value);
}

// A text with one value: the value as text first (the localized formats use "%s"), else as a number.
std::string FillOne(const std::string& format, const std::string& text, std::int32_t number) {
  // A format that accepts neither the text nor the number is returned unfilled, so the player
  // still sees a message.
  std::string out;
  if (kiv::SafeFormatTo(out, format, text)) return out;
  if (kiv::SafeFormatTo(out, format, number)) return out;
  return format;
}

}  // namespace

MgrCharacterMain::MgrCharacterMain() : LevelManagerBase(kFlags) { g_instance = this; }

MgrCharacterMain::~MgrCharacterMain() {
  // The managers are told while the character still exists, so they can let go of it before the
  // reset below drops this manager's reference.
  if (GameLevel* level = GameLevel::Current(); level && character) level->NotifyManagers(nullptr);
  character.reset();
  died.reset();
  reviveStarted.reset();
  revived.reset();
  // Only the registered manager clears the pointer; if a newer one has been constructed meanwhile,
  // it stays registered.
  if (g_instance == this) g_instance = nullptr;
}

MgrCharacterMain* MgrCharacterMain::Instance() { return g_instance; }

void MgrCharacterMain::Init() {
  // Revive prices start again from the first entry of the list, and the next Update that gets that
  // far writes the start distance anew.
  reviveCount = 0;
  statsStarted = 0;
  mirel::Project* project = mirel::Project::Instance();
  Entity* record = project ? kiv::Cast<Entity>(project->FindRootEntity(kRecordName)) : nullptr;
  if (!record) {
    KIV_LOG(kiv::kLogError, "[MgrCharacterMain] the level has no entity named 'MainCharacterDef': no main character");
    return;
  }
  // Without a roster the level runs with Vexil, the same character that stands in for a missing
  // definition below.
  const CharactersManager* roster = CharactersManager::Instance();
  const std::int32_t id = roster ? roster->GetCurrentCharacterId() : CharactersManager::kVexil;
  CharacterDef* definition = CharactersManager::GetCharacterDef(id);
  if (!definition && id != CharactersManager::kVexil) {
    // A character the level cannot make runs as the default one rather than leave the level empty.
    definition = CharactersManager::GetCharacterDef(CharactersManager::kVexil);
    KIV_LOG(kiv::kLogWarning, "[MgrCharacterMain] no definition of character %d in 'lMainCharacters': '%s' runs",
            static_cast<int>(id), CharactersManager::GetCharacterName(CharactersManager::kVexil).CStr());
  }
  if (!definition) {
    KIV_LOG(kiv::kLogError, "[MgrCharacterMain] no definition of character %d in 'lMainCharacters': no main character",
            static_cast<int>(CharactersManager::kVexil));
    return;
  }
  character = std::make_shared<Character>(record->GetTemplate(), definition);
  // The record's parameters and transform; the character keeps the record's name.
  character->CloneFrom(record, record->GetName());
  character->Init();
  character->OnCreated();
  character->Activate();
  // The collectors get a raw pointer, while ownership stays with the shared pointer here. The
  // level's managers are told last, when the character is already initialised and active.
  if (MgrCollectibles* collectibles = MgrCollectibles::Instance()) collectibles->AddCollector(character.get());
  if (GameLevel* level = GameLevel::Current()) {
    level->Buddies().ActivateTeamBuddies();
    level->NotifyManagers(character);
  }
}

void MgrCharacterMain::Update(std::uint32_t /*elapsedMs*/) {
  MgrStatistics* stats = MgrStatistics::Instance();
  if (!character) return;
  if (stats) {
    const float result = stats->GetStat(kStatRunResult);
    // A comparison with zero within float precision: a result of 0 gives 0 > 0.00000012, false,
    // and the frame goes on; a result of 1 ends the update here, so the checks and figures below
    // stop once a result is set.
    if (std::fabs(result) > std::max(std::fabs(result), 1.0f) * 1.1920929e-07f) return;
  }
  const GameLevel* level = GameLevel::Current();
  if (level && level->Mode().RunEndPending()) return;
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  ChunkGridNode* chunk = chunks ? chunks->GetCurrentChunk() : nullptr;
  // Done once per Init, on the first frame with no result and no pending run end. A chunk speed of
  // 10 gives 3000 * 0.001 * 10 = 30; without a chunk the distance is 0.
  if (!statsStarted) {
    statsStarted = 1;
    if (stats) SetStat(*stats, kStatStartDistance, kStartDistanceMs * 0.001f * (chunk ? chunk->defaultSpeed : 0.0f));
  }
  // An idle character stands still by intent, so it must not reach the stuck check; the stuck
  // counters keep their values meanwhile.
  if (character->idle) return;

  if (character->onGround && std::fabs(character->lastMove[0]) <= kStillDistance) {
    stuckTime += LevelFrameState::Instance().frameTimeS;
    ++stuckFrames;
    // Both limits must hold. At 0.02 s a frame the time decides, after about 15 frames; at 0.2 s a
    // frame two frames pass 0.3 s, but the request waits for the fourth. Clearing the counters
    // first means another request needs a full new wait.
    if (stuckFrames >= kStuckFrames && stuckTime >= kStuckSeconds && character->slopeState == 0) {
      stuckTime = 0.0f;
      stuckFrames = 0;
      if (character->abilities) character->abilities->RequestAbility(AbilityEvent::Crushed);
    }
  } else {
    stuckTime = 0.0f;
    stuckFrames = 0;
  }

  const float* position = character->Entity::GetPosition();
  // The position figure keeps its last value while the fly bonus level runs, so movement there
  // does not count.
  if (stats && !(level && level->Mode().FlyBonusLevelRunning())) SetStat(*stats, kStatPosition, position[0]);

  const GlobalParams* settings = GlobalParams::Instance();
  // The limit follows the height of the track: with an offset of 2 and a boundary of -10, the
  // runner has fallen out below -8. Without chunks or settings the missing part counts as 0.
  const float reference = chunks ? chunks->GetCurrentChunkOffset(position[0]) : 0.0f;
  const float lowerBoundary = settings ? settings->lowerBoundary : 0.0f;
  // Asked every frame while below: the death it leads to ends the fall.
  if (position[2] < reference + lowerBoundary && character->abilities)
    character->abilities->RequestAbility(AbilityEvent::FellOut);
}

void MgrCharacterMain::ForwardPress() {
  if (inputEnabled && character && character->abilities) character->abilities->OnPress();
}

void MgrCharacterMain::ForwardRelease() {
  if (inputEnabled && character && character->abilities) character->abilities->OnRelease();
}

// Without a current chunk only the shift remains, so the point is (4.1, 0, 0.1).
void MgrCharacterMain::GetLevelStartPoint(float out[3]) const {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  const ChunkGridNode* chunk = chunks ? chunks->GetCurrentChunk() : nullptr;
  for (int i = 0; i < 3; ++i)
    out[i] = chunk ? chunk->GetPosition()[i] + chunk->entryPoint[i] + kStartShift[i] : kStartShift[i];
}

void MgrCharacterMain::PlaceAtLevelStart() {
  if (!character) return;
  float start[3];
  GetLevelStartPoint(start);
  character->SetPositionRotation(start, kRunFacing);
  character->RequestContinue();
}

// Input is switched off before the signal goes out, so listeners of reviveStarted already find
// touches blocked.
void MgrCharacterMain::SuspendControl() {
  if (GameLevel* level = GameLevel::Current()) level->Mode().StopSideCameraFollow();
  inputEnabled = 0;
  if (reviveStarted) reviveStarted->Emit();
}

// An empty configured list counts as none and gives way to the default. That may be empty too, so
// callers must check before indexing.
std::vector<std::int32_t> MgrCharacterMain::RevivePrices() {
  if (const CrmConfigMgr* config = CrmConfigMgr::Instance(); config && !config->revivePrices.empty())
    return config->revivePrices;
  return kiv::PlatformConfig::Instance().defaultRevivePricesInRings;
}

// Without a localization manager the key itself is shown in place of the text.
std::string MgrCharacterMain::Localized(const char* key) {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  return texts ? std::string(texts->Table().Lookup(key).View()) : std::string(key);
}

void MgrCharacterMain::ShowRevivePopup(std::int32_t kind) {
  const std::vector<std::int32_t> prices = RevivePrices();
  if (prices.empty()) {
    // Nothing to offer: the death ends the run as a declined revive would.
    KIV_LOG(kiv::kLogError, "[MgrCharacterMain] no revive prices configured: no revive offered");
    lastOffer_ = ReviveOffer{};
    lastOffer_.kind = -1;
    if (GameLevel* level = GameLevel::Current()) level->Mode().DeclineRevive(kind);
    return;
  }
  const std::size_t last = prices.size() - 1;
  // Counts past the end keep the last price: with prices 5, 10, 20 the first offer costs 5 and the
  // eighth still costs 20. The empty check above keeps last from wrapping around.
  auto priceAt = [&](std::uint32_t count) { return prices[std::min<std::size_t>(count, last)]; };
  std::int32_t price = priceAt(reviveCount);
  // Running out of time while dying is charged as two revives: with prices 5, 10, 20 and a count
  // of 0 the price is 5 + 10 = 15, and once offered as payable the count stands at 2.
  if (kind == kReviveNoTimeDying) {
    ++reviveCount;
    price += priceAt(reviveCount);
  }
  const CurrencyManager* currencies = CurrencyManager::Instance();
  const std::int64_t balance = currencies ? currencies->GetAmount(CurrencyManager::kSoftCurrency) : 0;

  ReviveOffer offer;
  offer.price = price;
  offer.layer = kPopUpLayer;
  // A balance equal to the price is enough. The shortfall is computed in 64 bits and capped before
  // narrowing, so it cannot overflow the 32-bit amount.
  if (price > balance) {
    const auto missing = static_cast<std::int32_t>(std::min<std::int64_t>(price - balance, INT32_MAX));
    kiv::String amount;
    if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
      texts->Formats().QuantityFormat().FormatInt(amount, missing);
    else
      amount = kiv::String(std::to_string(missing));
    const bool timeOut = kind == kReviveNoTime || kind == kReviveNoTimeDying;
    offer.kind = timeOut ? kReviveNoTimeNotEnough : kReviveDiedNotEnough;
    offer.title = "$STR_POPUP_NOT_ENOUGH_CURRENCY_TITLE";
    offer.body = FillOne(Localized(timeOut ? "STR_REVIVE_NO_RINGS_TIME" : "STR_REVIVE_NO_RINGS"),
                         std::string(amount.View()), missing);
    offer.priority = kNotEnoughPriority;
  } else {
    offer.kind = kind;
    const CrmConfigMgr* config = CrmConfigMgr::Instance();
    const std::int32_t seconds = config ? config->secondsTimeReseted : 0;
    if (kind == kReviveDied) {
      offer.title = "$STR_POPUP_RESPAWN_TITLE";
      offer.body = "$STR_POPUP_RESPAWN_BODY";
    } else {
      offer.title = "$STR_POPUP_NO_TIME_TITLE";
      const char* key = kind == kReviveNoTime ? "STR_POPUP_NO_TIME_BODY" : "STR_POPUP_RESPAWN_NO_TIME_BODY";
      // This body is looked up here because the seconds must be filled in; the texts starting with
      // "$" are handed on as keys.
      offer.body = FillOne(Localized(key), std::to_string(seconds), seconds);
    }
    offer.priority = kRevivePriority;
    // The count rises when a payable offer is made, not when it is accepted, so the next offer is
    // priced one step further along the list.
    ++reviveCount;
  }
  lastOffer_ = offer;
  KIV_LOG(kiv::kLogInfo, "[MgrCharacterMain] revive offered for %d rings (%s, %lld held)", static_cast<int>(price),
          kind == kReviveDied ? "after a death" : "out of time", static_cast<long long>(balance));
  if (GameLevel* level = GameLevel::Current()) level->Screens().OpenRevivePopUp(offer);
}

void MgrCharacterMain::ScatterRings(std::uint32_t count) {
  if (!ringsHitDef) {
    KIV_LOG(kiv::kLogError, "[MgrCharacterMain] The level has no 'HitRings' effect; %u lost rings are not shown",
            count);
    return;
  }
  if (!character) return;
  const float* position = character->Entity::GetPosition();
  const float at[3] = {position[0], position[1], position[2] + 0.5f};
  ringsHitDef->Start(at, count);
  // One effect object serves every burst, so its clock is set back for a hit that follows an
  // earlier one.
  ringsHitDef->elapsed = 0.0f;
  ringsHitDef->Activate();
  ringsHitDef->playing = 1;
}
