/*
 * A run is collected from its start to its end and turned into one set of parameters by
 * BuildParams. OnGameplayStart clears the run's data, takes a snapshot of the equipment and sets
 * active_; signals during the run then add counts and pause or resume the play timer. Handlers
 * that end the run fix the result, call Measure and then Send, in that order, because BuildParams
 * only copies the stored time. OnPause, OnResume and OnManagersReady handle the parked copy, which
 * uses the same set.
 */
#include "Tracking/SingleMissionTracker.h"

#include <cstdio>
#include <string>

#include "Boosters/BoosterMgr.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddySlot.h"
#include "Buddies/BuddyType.h"
#include "Characters/CharactersManager.h"
#include "GameStates/TutorialHooks.h"
#include "Profile/InventoryItems.h"
#include "Profile/MissionManager.h"
#include "Profile/TrackingIds.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/TrackerReads.h"
#include "core/Log.h"

namespace {
std::string Numbered(const char* name, std::size_t number) {
  char suffix[24];
  // At least two digits, so "equipped_booster" and 1 give "equipped_booster01".
  std::snprintf(suffix, sizeof(suffix), "%02zu", number);
  return std::string(name) + suffix;
}

// The tracking id of the buddy in the slot; 0 for an empty slot.
std::int32_t BuddyInSlot(BuddiesManager& buddies, std::int32_t slot) {
  const BuddySlot& held = buddies.Slot(slot);
  std::int32_t type = 0;
  // A name that does not parse as a buddy type is reported like an empty slot.
  if (!held.IsAssigned() || !BuddyType::Parse(held.GetName().View(), type)) return 0;
  return TrackingIdOfBuddy(type);
}

// The level index of the current mission; -1 (logged) for a mission the table lacks.
std::int32_t CurrentLevelIndex() {
  const MissionManager* missions = MissionManager::Instance();
  if (!missions) return -1;
  const std::int32_t mission = missions->GetCurrentMission();
  if (const LevelDefinition* definition = missions->GetMissionDefinition(mission)) return definition->index;
  KIV_LOG(kiv::kLogWarning, "[SingleMissionTracker] mission %d is not in the mission table: level index -1", mission);
  return -1;
}
}  // namespace

SingleMissionTracker::SingleMissionTracker(TrackingMgr& hub) {
  // Gives the timer a known state before the first run, since screen and pause signals act on it
  // by name.
  tracking_reads::ResetTimer(kTimerName);
  connections_ += hub.sigGameplayStart.Connect([this] { OnGameplayStart(); });
  connections_ += hub.sigMissionResult.Connect(
      [this](bool completed, std::int32_t soft, std::int32_t stars) { OnMissionResult(completed, soft, stars); });
  connections_ += hub.sigPauseMenuOpen.Connect([this] { OnPauseMenuOpen(); });
  connections_ += hub.sigPauseMenuResume.Connect([this] { OnPauseMenuResume(); });
  connections_ += hub.sigMissionRestart.Connect([this] { OnMissionRestart(); });
  connections_ += hub.sigMissionQuit.Connect([this] { OnMissionQuit(); });
  connections_ += hub.sigPause.Connect([this] { OnPause(); });
  connections_ += hub.sigResume.Connect([this] { OnResume(); });
  connections_ += hub.sigMissionSucceeded.Connect([this] { OnMissionSucceeded(); });
  connections_ += hub.sigManagersReady.Connect([this] { OnManagersReady(); });
  connections_ +=
      hub.sigReviveBought.Connect([this](std::int32_t kind, std::int32_t cost) { OnReviveBought(kind, cost); });
  connections_ += hub.sigBoosterPicked.Connect([this](std::int32_t type) { OnBoosterPicked(type); });
  connections_ += hub.sigScreenEnter.Connect([this](std::int32_t screen) { OnScreenEnter(screen); });
  connections_ += hub.sigScreenLeave.Connect([this](std::int32_t screen) { OnScreenLeave(screen); });
}

void SingleMissionTracker::OnGameplayStart() {
  // Everything of the last run is dropped before the chapter check, so a basic controls run leaves
  // no old boosters, revives or buddies behind. It also stays inactive, which turns off the timer,
  // quit, restart and parking handlers.
  active_ = false;
  boosterCounts_.clear();
  equipped_.clear();
  continueCounts_.clear();
  levelIndex_ = 0;
  resultParam_ = 0;
  firstBuddy_ = 0;
  secondBuddy_ = 0;
  characterType_ = 0;
  if (tracking_reads::SameName(TutorialHooks::Get().CurrentChapter().View(), kBasicControlsChapter)) return;

  active_ = true;
  if (const CharactersManager* characters = CharactersManager::Instance())
    characterType_ = TrackingIdOfCharacter(characters->GetCurrentCharacterId());
  // Slots the table does not fill keep type kEmptyBooster and count 0, so a tracked run has an
  // entry for all three.
  equipped_.resize(kBoosterSlots);
  if (BoosterMgr* boosters = BoosterMgr::Instance()) {
    const std::vector<BoosterInventoryEntry>& slots = boosters->GetEquippedBoosters().entries;
    // The equipped-slot table has a slot more than a run takes along; the first three count.
    for (std::size_t slot = 0; slot < slots.size() && slot < kBoosterSlots; ++slot)
      equipped_[slot] = {slots[slot].type, slots[slot].count};
  }
  const std::shared_ptr<PlayTimer> timer = tracking_reads::Timer(kTimerName);
  // The timer is shared by name and still holds the last run's seconds, so it is set to 0 and
  // started here.
  timer->seconds = 0.0;
  timer->paused = false;
  levelIndex_ = CurrentLevelIndex();
  if (BuddiesManager* buddies = BuddiesManager::Instance()) {
    firstBuddy_ = BuddyInSlot(*buddies, 0);
    secondBuddy_ = BuddyInSlot(*buddies, 1);
  }
}

void SingleMissionTracker::OnMissionResult(bool completed, std::int32_t softCurrency, std::int32_t stars) {
  // Cleared first, so a quit or restart signal that follows the result sends no second event for
  // the run.
  active_ = false;
  result_ = completed ? kResultCompleted : kResultFailed;
  starsEarned_ = stars;
  softCurrencyEarned_ = softCurrency;
  Measure();
  Send();
}

void SingleMissionTracker::OnMissionSucceeded() {
  completed_ = true;
  // Only the result is set here; time, stars and currency go out as the members hold them.
  result_ = kResultCompleted;
  Send();
}

void SingleMissionTracker::OnMissionQuit() { EndTracked(kParamQuit); }

void SingleMissionTracker::OnMissionRestart() { EndTracked(kParamRestart); }

void SingleMissionTracker::EndTracked(std::int32_t resultParam) {
  // Quit and restart count only for a run that is tracked and has not ended yet.
  if (!active_) return;
  active_ = false;
  result_ = kResultQuit;
  resultParam_ = resultParam;
  Measure();
  // An abandoned run earns nothing; without these zeros the amounts of an earlier result would be
  // sent.
  softCurrencyEarned_ = 0;
  starsEarned_ = 0;
  Send();
}

void SingleMissionTracker::OnPauseMenuOpen() {
  if (active_) tracking_reads::Timer(kTimerName)->paused = true;
}

void SingleMissionTracker::OnPauseMenuResume() {
  if (active_) tracking_reads::Timer(kTimerName)->paused = false;
}

void SingleMissionTracker::OnPause() {
  if (!active_) return;
  result_ = kResultQuit;
  // active_ stays set, because the run goes on if the application returns.
  resultParam_ = kParamBackground;
  Measure();
  TrackingParams parked = BuildParams();
  // Overwritten in the parked copy only: the members may still hold what an earlier run earned.
  parked.SetInt("soft_currency1_earned", 0);
  parked.SetInt("stars_earned", 0);
  tracking_reads::StoreParams(kStorageKey, parked);
}

void SingleMissionTracker::OnResume() {
  if (!active_) return;
  tracking_reads::RemoveStoredParams(kStorageKey);
  // Undoes what OnPause wrote. OnMissionResult does not set resultParam_, so without this a run
  // finished after a return would still carry kParamBackground.
  result_ = kResultFailed;
  resultParam_ = 0;
}

void SingleMissionTracker::OnManagersReady() {
  const TrackingParams parked = tracking_reads::LoadStoredParams(kStorageKey);
  // A set found here was left by a run that was neither resumed nor dropped; removing it below
  // keeps it from being reported again at the next start.
  if (!parked.params.empty()) Emit(parked);
  tracking_reads::RemoveStoredParams(kStorageKey);
}

// A kind not seen yet starts at 0, so its first purchase gives 1.
void SingleMissionTracker::OnReviveBought(std::int32_t kind, std::int32_t /*cost*/) { ++continueCounts_[kind]; }

void SingleMissionTracker::OnBoosterPicked(std::int32_t type) { ++boosterCounts_[type]; }

void SingleMissionTracker::OnScreenEnter(std::int32_t screen) {
  // Recorded even when no run is active, so the stack is already right when a run starts.
  stack_.push_back(screen);
  if (screen != kScreenGameplay && active_) tracking_reads::Timer(kTimerName)->paused = true;
}

void SingleMissionTracker::OnScreenLeave(std::int32_t screen) {
  if (stack_.empty()) {
    KIV_LOG(kiv::kLogWarning, "[SingleMissionTracker] screen %d left with no screen entered: ignored", screen);
    return;
  }
  // The top entry is removed whatever screen number was passed; the number is used only for the
  // log.
  stack_.pop_back();
  // Time runs again only when gameplay is back on top. With gameplay and two screens above it,
  // leaving the upper one keeps the timer paused and leaving the second resumes it.
  if (!stack_.empty() && stack_.back() == kScreenGameplay && active_) tracking_reads::Timer(kTimerName)->paused = false;
}

void SingleMissionTracker::Measure() {
  // Cut, not rounded: 59.9 seconds are sent as 59.
  timeSpent_ = tracking_reads::TruncateToInt32(tracking_reads::Timer(kTimerName)->seconds);
}

TrackingParams SingleMissionTracker::BuildParams() const {
  TrackingParams params;
  // The boosters used beyond the equipped units count as picked up on the way.
  std::map<std::int32_t, std::int32_t> unused = boosterCounts_;
  // Each slot takes its share out of the working copy, so two slots with the same type do not
  // count a use twice. The member itself must stay whole, since OnPause builds a set in the middle
  // of a run.
  for (std::size_t slot = 0; slot < equipped_.size(); ++slot) {
    const EquippedBooster& entry = equipped_[slot];
    std::int32_t amount = 0;
    if (entry.type != kEmptyBooster) {
      const auto found = unused.find(entry.type);
      if (found != unused.end()) {
        amount = found->second;
        // With 3 equipped and 5 used, the slot reports 3 and 2 stay as picked up. With 3 equipped
        // and 3 used, the slot reports 3 and the entry is erased, so no leftover of 0 can be
        // reported as picked.
        if (entry.count < found->second) {
          found->second -= entry.count;
          amount = entry.count;
        } else {
          unused.erase(found);
        }
      }
    }
    params.SetInt(Numbered("consumed_booster_amount", slot + 1), amount);
    params.SetInt(Numbered("equipped_booster", slot + 1), TrackingIdOfItem(entry.type));
  }
  // The event has room for one picked type: the map is ordered, so it is the leftover with the
  // lowest type number.
  params.SetInt("picked_booster", unused.empty() ? 0 : TrackingIdOfItem(unused.begin()->first));
  params.SetInt("picked_booster_amount", unused.empty() ? 0 : unused.begin()->second);
  params.SetInt("equip_item01", firstBuddy_);
  params.SetInt("equip_item02", secondBuddy_);
  params.SetInt("level_index", levelIndex_);
  params.SetInt("soft_currency1_earned", softCurrencyEarned_);
  params.SetInt("progress_index", tracking_reads::TotalStars());
  params.SetInt("result", result_);
  params.SetInt("result_param", resultParam_);
  params.SetInt("time_spent", timeSpent_);
  const auto count = [this](std::int32_t kind) {
    // Uses find because operator[] would insert missing kinds, which a const method cannot do.
    const auto found = continueCounts_.find(kind);
    return found == continueCounts_.end() ? 0 : found->second;
  };
  params.SetInt("revive_count", count(0));
  params.SetInt("time_reset_count", count(1));
  params.SetInt("revive_and_time_reset_count", count(2));
  params.SetInt("stars_earned", starsEarned_);
  params.SetInt("character_type", characterType_);
  return params;
}

void SingleMissionTracker::Send() { Emit(BuildParams()); }
